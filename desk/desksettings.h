#pragma once

#include "desk/deskplacement.h"
#include "platform/profile.h"

#include <QString>

// The desk window's settings file "SetInfo.ini" in the data directory: the placement of the
// normal view in section "SizeInfo" (keys "Left", "Top", "Width", "Height") and the skin in
// section "BackGrond" (key "Select"), spelled as the file has always had them, and whether the
// Chinese calendar is shown in section "Lunar" (key "Show", 1 for shown, 0 for not), and the
// alerts' options in section "Alerts": the sound when a popup opens (key "Sound", 1 on, 0 off)
// and the desktop notifications (key "Notify", 1 on, 0 off). Missing keys read as 0, except
// "Sound", which reads as 1: the sound is on until the user turns it off. A write that fails leaves the file as it was and is not reported: the calendar goes on
// as the user left it.
class DeskSettings
{
public:
    static inline const QString kFileName = QStringLiteral("SetInfo.ini");

    explicit DeskSettings(const QString &dataDir);

    // As stored, uncorrected.
    DeskPlacement ReadPlacement() const;
    // "Left" and "Top" only, as a move writes them.
    void WriteOrigin(int left, int top) const;
    // "Left", "Top", "Width" and "Height", in this order, as a resize writes them.
    void WritePlacement(const DeskPlacement &placement) const;

    int ReadSkin() const;
    void WriteSkin(int select) const;

    // Any value but 0 counts as shown.
    bool ReadLunar() const;
    void WriteLunar(bool shown) const;

    // Any value but 0 counts as on.
    bool ReadAlertSound() const;
    void WriteAlertSound(bool on) const;
    bool ReadNotifications() const;
    void WriteNotifications(bool on) const;

private:
    ProfileFile m_file;
};
