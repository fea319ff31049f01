// The program's own pictures, painted in code: the tool-bar and menu glyphs of the main
// window's actions, the state images of the result tree in its three icon sets, and the
// images of the tree's nodes.
#pragma once
#include <QIcon>
#include <QPixmap>

#include "QVKRV_AppOptions.h"

namespace qv {

enum TQVActionGlyph {
    agNew,
    agOpen,
    agSave,
    agSaveAs,
    agClose,
    agCompare,
    agExit,
    agSwitch,
    agBrowseScript,
    agBrowseDatabase,
    agMakeTargetLikeSource,
    agPreview,
    agCompareText,
    agViewFile,
    agReports,
    agOptions,
    agProjectOptions,
    agHelp,
    agContextHelp,
    agWebUpdate,
    agFeedback,
    agAbout,
    agExcluded,
    agOnlyDifferent,
};

QIcon ActionIcon(TQVActionGlyph p_kGlyph);

// The state image of a tree node (1 equal, 2 different, 3 missing from the source, 4 extra in
// the source, 5 equivalent, 6 index differs, 7 made equal, 9 Unicode differs, 10 made equal
// or failed, 11 only extended properties differ) in the chosen set; a null pixmap for any
// other index.
QPixmap StateImage(int p_iStateIndex, TStatusIconSet p_kSet);

// The image of a node by its image index (the object kinds and categories of the tree).
QPixmap NodeImage(int p_iImageIndex);

}  // namespace qv
