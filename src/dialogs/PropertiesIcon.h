#pragma once

#include <QIcon>

// The port properties dialog's own icon: a nine-pin serial connector, 32 by 32 pixels in
// the 16 colours of the classic palette.
class PropertiesIcon {
public:
    static QIcon icon();
};
