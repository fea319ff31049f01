# The dialog picture test measures the editors' digits in a unit of its own: the editor's
# headers and the controls' headers each name the system colours and cannot meet in one unit.
if(name STREQUAL "dialog_pictures_test")
  target_sources(${exe} PRIVATE ${testdir}/EditorDigits.cpp)
endif()
