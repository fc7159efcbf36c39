#pragma once

#include <QString>

// The reminder's one setting is kept under a lightly disguised key and value so that the plain
// words never appear in the settings store. Each character's single-byte (Latin-1) code is
// shifted by 85. A character with no such code, or whose shifted code leaves 0 to 255, is left
// out; neither function ever fails, and the empty text maps to the empty text.
QString EncodeSetting(const QString &text);
QString DecodeSetting(const QString &text);
