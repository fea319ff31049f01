// The small pictures the controls draw: the navigation bar's 32 x 32 folder and its 16 x 16
// arrow buttons, released and pressed. Painted in code, so they need no resource files.
#pragma once
#include <QPainter>
#include <QPalette>

namespace qv {

enum class TQVArrowPicture { Down,
                             DownPressed,
                             Up,
                             UpPressed };

void DrawFolderPicture(QPainter& p_oPainter, int p_iX, int p_iY);
void DrawArrowPicture(QPainter& p_oPainter, const QPalette& p_oPalette, TQVArrowPicture p_kPicture, int p_iX,
                      int p_iY);

}  // namespace qv
