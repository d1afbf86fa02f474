#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

// One picture of the calendar, either an image held as it is or an image file that is decoded
// only when it is wanted (PaintCache decodes it to scale it to a size it is drawn at, then lets
// the decode go), so that no full-size decode stays in memory between draws.
//
// Key identifies the pixels: two pictures with one key have the same pixels, and a picture that
// is replaced by another gets another key. A held image's key is its QImage::cacheKey; a file's
// is given when the picture is made (negative, so never one of an image), and the file is taken
// not to change while the picture lives (the program's pictures are compiled-in resources). A
// null picture (key 0) is absent: it is not drawn.
class CalendarPicture
{
public:
    CalendarPicture() = default;
    // Holds image as it is (implicit: a QImage is a picture).
    CalendarPicture(QImage image);

    // The image file at path, decoded when wanted. Null when the file is not an image format
    // that can be read; a file that is found unreadable only when decoded decodes as a null
    // image and is drawn as absent.
    static CalendarPicture FromFile(const QString &path);

    bool IsNull() const { return m_key == 0; }
    // Whether this is an image file, decoded each time it is wanted.
    bool IsFile() const { return !m_path.isEmpty(); }
    qint64 Key() const { return m_key; }
    // The picture's size in pixels; empty when null.
    QSize Size() const { return m_size; }
    // The held image, or the file decoded now in ARGB32 premultiplied (a null image when it
    // cannot be decoded).
    QImage Decoded() const;
    // Whether this and other have the same pixels: same key, same file, files of the same bytes,
    // or equal decoded images.
    bool SamePixels(const CalendarPicture &other) const;

private:
    QImage m_image;
    QString m_path; // for a file; empty for a held image
    QSize m_size;
    qint64 m_key = 0;
};
