#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn at start-up: the toolbar's 16 by 16 pictures (drawn on
// silver, the image list's mask colour, so that silver pixels are transparent), the two
// connection indicator discs and the window icon.
class IconPainter {
public:
    enum class Picture { OpenFolder, ClosedFolder, NotePage, HandOnForm, Lightning, Globe };

    static inline const QColor MaskColour = QColor(192, 192, 192);

    static QPixmap toolbarPicture(Picture picture);
    static QPixmap indicator(bool connected); // green or red disc, 16 by 16
    static QIcon windowIcon();
};
