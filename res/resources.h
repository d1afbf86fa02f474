#pragma once

// The pictures, icons and cursor of res/picturetable.h, compiled in as Qt resources by the
// static library quandel_res. Linking quandel_res is enough: the resources register themselves
// when the program starts, no init call is needed.

#include "res/picturetable.h"

#include <QString>
#include <QStringList>

// The resource path of PNG picture pngId, ":/png/<id>.png"; empty for an id that is not one of
// the table's pictures.
QString PicturePath(int pngId);

// The largest size (256 pixels) of icon IDR_MAINFRAME or IDI_BLINK; empty for any other id.
QString IconPath(int iconId);

// Every size of icon IDR_MAINFRAME or IDI_BLINK, smallest first; empty for any other id.
QStringList IconPaths(int iconId);

// The resource path of cursor IDC_HAND; empty for any other id.
QString CursorPath(int cursorId);

// Hands back the memory pages that holding the compiled-in file at path has made part of the
// program, once it has been read: the file stays readable, and reading it again maps the
// pages again from the executable. The pages wholly inside the file's bytes are given back;
// nothing is done for other paths, or where the system cannot be told (elsewhere than Linux).
void ReleaseResourcePages(const QString &path);
