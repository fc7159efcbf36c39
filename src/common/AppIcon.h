#pragma once

#include <QIcon>
#include <QPixmap>

// The program's picture: seven coloured petals, one per chakra, around a white centre.
namespace AppIcon {
QPixmap pixmap(int size);
QIcon icon();
} // namespace AppIcon
