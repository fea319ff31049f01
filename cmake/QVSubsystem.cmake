# One static library per subsystem, built from every source in src/<dir>/ (subfolders
# included, except gui/, which holds the Qt windows and gets targets of its own, and the
# subfolders declared before as libraries of their own, such as sql-access/dravik), and the
# GoogleTest executables of the test sources in tests/<dir>/, labelled with the subsystem.
# Subsystems without sources yet create no target.
set(QV_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/tests/support)

# Test code is compiled without optimisation and with line tables only: it runs once per CI
# run, while its compilation (large test tables under the sanitizers) is most of the build.
function(qv_test_compile_options exe)
  target_compile_options(${exe} PRIVATE -O0 -g1)
endfunction()

# The test programs of one folder of tests (tests/<dir>/ or tests/<dir>/gui/): its *_test.cpp
# sources grouped by the labels they carry, one GoogleTest executable per group, so that a
# change to a library relinks a handful of programs, not one per test source:
#   <target>_tests                 labelled with the subsystem (and "gui" for the windows' tests)
#   <target>_corpus_tests          the tests of the public sample scripts (name holds "corpus")
#   <target>_journeys_tests        the windows driven as a user does (name holds "journey")
# Each test still runs in a process of its own (CTest runs every discovered test alone, by its
# name), so state a test leaves behind never reaches another. Sources that meet in one program
# keep their helpers in anonymous namespaces. GUI tests get the Qt test library, the offscreen
# entry point and the packaged fonts.
function(qv_add_tests target dir testdir gui)
  file(GLOB tests CONFIGURE_DEPENDS ${testdir}/*_test.cpp)
  set(groups "")
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(group "")
    set(labels ${dir})
    if(gui)
      list(APPEND labels gui)
    endif()
    # Journeys drive the real windows as a user does (clicks and keys on visible widgets).
    if(name MATCHES "journey")
      string(APPEND group _journeys)
      list(PREPEND labels journeys)
    endif()
    if(name MATCHES "corpus")
      string(APPEND group _corpus)
      list(APPEND labels corpus)
    endif()
    set(exe ${target}${group}_tests)
    list(APPEND groups ${exe})
    list(APPEND srcs_${exe} ${src})
    list(APPEND names_${exe} ${name})
    set(labels_${exe} "${labels}")
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(exe IN LISTS groups)
    qv_add_test_program(${exe} "${srcs_${exe}}" "${names_${exe}}" "${labels_${exe}}" ${target} ${testdir} ${gui})
  endforeach()
endfunction()

# One GoogleTest executable <exe> of the test sources <srcs> (named <names>, without their
# folder and extension), whose tests all carry the labels <labels>.
function(qv_add_test_program exe srcs names labels target testdir gui)
  add_executable(${exe} ${srcs})
  if(gui)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    target_link_libraries(${exe} PRIVATE ${target} Qt6::Test GTest::gtest GTest::gmock)
    target_sources(${exe} PRIVATE ${QV_TEST_SUPPORT_DIR}/QVGuiTestMain.cpp)
    target_compile_definitions(${exe} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  else()
    target_link_libraries(${exe} PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(TARGET qv_tds_responder)
    target_link_libraries(${exe} PRIVATE qv_tds_responder)
  endif()
  qv_test_compile_options(${exe})
  # tests/<dir>/deps.cmake: what the tests of one folder need besides the subsystem (${exe}),
  # by the names of the sources the program holds (${names}).
  if(EXISTS ${testdir}/deps.cmake)
    include(${testdir}/deps.cmake)
  endif()
  target_include_directories(${exe} PRIVATE ${QV_TEST_SUPPORT_DIR})
  target_compile_definitions(${exe} PRIVATE
    QV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    QV_TEST_SOURCE_DIR="${testdir}"
    QV_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus"
    QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(env "")
  if(gui)
    set(env "QT_QPA_PLATFORM=offscreen;QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu")
  endif()
  # Given to gtest_discover_tests, a property's list comes out as separate words (only its first
  # item stays the property's value), so the labels and the environment are set on the
  # discovered tests by a file of our own that CTest reads after the test list.
  # A row of a table of cases is named by its place (Rows/Suite.Test/3) or by the suite's own
  # name generator, never by its printed value: a row that holds a pointer printed as bytes that
  # change with every run, so its failure could not be run again by name.
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake)
  file(WRITE ${props}
    "foreach(t IN LISTS ${exe}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${env}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# The same library built again as position-independent code (<target>_pic, built only when
# something needs it): the window module of qvksva is a shared object and carries its own
# copy of the core libraries, so that the program itself holds only what its console roads
# use; its database module carries the copies of the database access libraries. The copy links the copies of the qv_* libraries its original links, and the rest as is.
function(qv_position_independent_copy target srcs srcdir)
  add_library(${target}_pic STATIC EXCLUDE_FROM_ALL ${srcs})
  set_target_properties(${target}_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target}_pic PUBLIC ${srcdir} ${CMAKE_BINARY_DIR}/generated)
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT libs)
    set(libs "")
  endif()
  set(pic_libs "")
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^qv_" AND TARGET ${lib})
      list(APPEND pic_libs ${lib}_pic)
    else()
      list(APPEND pic_libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${target}_pic PUBLIC ${pic_libs})
endfunction()

# A part of a subsystem that is a library of its own and links the subsystem's library, so
# is declared after it: named here before the subsystem, whose library then leaves it out.
function(qv_library_part dir)
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARY_DIRS ${CMAKE_SOURCE_DIR}/src/${dir})
endfunction()

function(qv_subsystem dir target deps)
  set(srcdir ${CMAKE_SOURCE_DIR}/src/${dir})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${srcdir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/gui/")
  get_property(own_dirs GLOBAL PROPERTY QV_LIBRARY_DIRS)
  foreach(own IN LISTS own_dirs)
    # A library of its own inside this one is left out; the folder this one is part of is not.
    string(FIND "${srcdir}/" "${own}/" at)
    if(NOT at EQUAL 0)
      list(FILTER srcs EXCLUDE REGEX "^${own}/")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARY_DIRS ${srcdir})
  set(real_deps "")
  foreach(d IN LISTS deps)
    if(TARGET ${d})
      list(APPEND real_deps ${d})
    else()
      # A missing neighbour: link what it links instead, so the chain stays whole.
      get_property(fallback GLOBAL PROPERTY QV_DEPS_OF_${d})
      list(APPEND real_deps ${fallback})
    endif()
  endforeach()
  if(NOT srcs)
    set_property(GLOBAL PROPERTY QV_DEPS_OF_${target} "${real_deps}")
    return()
  endif()
  set_property(GLOBAL PROPERTY QV_DEPS_OF_${target} "${target}")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${srcdir} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${real_deps})
  if(EXISTS ${srcdir}/deps.cmake)
    include(${srcdir}/deps.cmake)
  endif()
  qv_position_independent_copy(${target} "${srcs}" ${srcdir})

  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  qv_add_tests(${target} ${dir} ${CMAKE_SOURCE_DIR}/tests/${dir} OFF)
endfunction()

# The windows and controls of a subsystem: src/<dir>/gui/*.cpp as the library <target>
# (Qt 6 Widgets, moc and resources on), and the offscreen QTest/GoogleTest executables of
# the tests in tests/<dir>/gui/ (qv_add_tests). Linked only into the programs with windows and the GUI tests;
# the core libraries never see a Qt header.
function(qv_gui_library dir target deps)
  set(srcdir ${CMAKE_SOURCE_DIR}/src/${dir}/gui)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${srcdir}/*.cpp ${srcdir}/*.h ${srcdir}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(real_deps "")
  foreach(d IN LISTS deps)
    if(TARGET ${d})
      list(APPEND real_deps ${d})
    else()
      get_property(fallback GLOBAL PROPERTY QV_DEPS_OF_${d})
      list(APPEND real_deps ${fallback})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY QV_DEPS_OF_${target} "${target}")
  add_library(${target} STATIC ${srcs})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${target} PUBLIC ${srcdir})
  target_link_libraries(${target} PUBLIC ${real_deps} Qt6::Widgets Qt6::Svg)

  # tests/<dir>/gui/*_shots.cpp: programs that take a folder and write a PNG of each window
  # or control of the subsystem in its states; scripts/screenshots runs every one of them.
  file(GLOB shots CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/gui/*_shots.cpp)
  foreach(sh IN LISTS shots)
    get_filename_component(name ${sh} NAME_WE)
    add_executable(qvshots_${target}_${name} ${sh})
    set_target_properties(qvshots_${target}_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(qvshots_${target}_${name} PRIVATE ${target})
    target_include_directories(qvshots_${target}_${name} PRIVATE ${QV_TEST_SUPPORT_DIR})
    target_compile_definitions(qvshots_${target}_${name} PRIVATE
      QV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
      QV_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus"
      QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY QV_SHOT_PROGRAMS qvshots_${target}_${name})
  endforeach()

  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  qv_add_tests(${target} ${dir} ${CMAKE_SOURCE_DIR}/tests/${dir}/gui ON)
endfunction()
