#pragma once

#include <QFont>

// The font the windows were designed with: "宋体" at 12 pixels, falling back to the small CJK font that
// the set-up installs where it is missing.
QFont DesignedFont();
