#include "desk/desksettings.h"

#include <QDir>

namespace {

const QString kSizeSection = QStringLiteral("SizeInfo");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kSkinSection = QStringLiteral("BackGrond");
const QString kSkinKey = QStringLiteral("Select");
const QString kLunarSection = QStringLiteral("Lunar");
const QString kLunarKey = QStringLiteral("Show");
const QString kAlertsSection = QStringLiteral("Alerts");
const QString kSoundKey = QStringLiteral("Sound");
const QString kNotifyKey = QStringLiteral("Notify");

} // namespace

DeskSettings::DeskSettings(const QString &dataDir) : m_file(QDir(dataDir).filePath(kFileName)) {}

DeskPlacement DeskSettings::ReadPlacement() const
{
    return {m_file.ReadInt(kSizeSection, kLeft, 0), m_file.ReadInt(kSizeSection, kTop, 0),
            m_file.ReadInt(kSizeSection, kWidth, 0), m_file.ReadInt(kSizeSection, kHeight, 0)};
}

void DeskSettings::WriteOrigin(int left, int top) const
{
    m_file.WriteInt(kSizeSection, kLeft, left);
    m_file.WriteInt(kSizeSection, kTop, top);
}

void DeskSettings::WritePlacement(const DeskPlacement &placement) const
{
    WriteOrigin(placement.left, placement.top);
    m_file.WriteInt(kSizeSection, kWidth, placement.width);
    m_file.WriteInt(kSizeSection, kHeight, placement.height);
}

int DeskSettings::ReadSkin() const
{
    return m_file.ReadInt(kSkinSection, kSkinKey, 0);
}

void DeskSettings::WriteSkin(int select) const
{
    m_file.WriteString(kSkinSection, kSkinKey, QString::number(select));
}

bool DeskSettings::ReadLunar() const
{
    return m_file.ReadInt(kLunarSection, kLunarKey, 0) != 0;
}

void DeskSettings::WriteLunar(bool shown) const
{
    m_file.WriteInt(kLunarSection, kLunarKey, shown ? 1 : 0);
}

bool DeskSettings::ReadAlertSound() const
{
    return m_file.ReadInt(kAlertsSection, kSoundKey, 1) != 0;
}

void DeskSettings::WriteAlertSound(bool on) const
{
    m_file.WriteInt(kAlertsSection, kSoundKey, on ? 1 : 0);
}

bool DeskSettings::ReadNotifications() const
{
    return m_file.ReadInt(kAlertsSection, kNotifyKey, 0) != 0;
}

void DeskSettings::WriteNotifications(bool on) const
{
    m_file.WriteInt(kAlertsSection, kNotifyKey, on ? 1 : 0);
}
