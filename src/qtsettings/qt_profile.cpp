/*
 * Keeps settings in one QSettings object under keys of the form "section/name". Reads, writes,
 * Sync and FileName hold the same mutex for their whole access. Text turns from GB to UTF-8 on the
 * way in and back on the way out. The write methods report no error; Sync is where a failed save
 * shows.
 */
#include "qtsettings/qt_profile.h"

#include <QSettings>
#include <QString>

#include "base/codepage.h"

namespace quorlane {

namespace {

QString Key(std::string_view section, std::string_view name) {
  return QString::fromLatin1(section.data(), static_cast<qsizetype>(section.size())) + '/' +
         QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QtProfile::QtProfile() : settings_(std::make_unique<QSettings>("Morvath", "Quorlane")) {}

QtProfile::QtProfile(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
QtProfile::~QtProfile() = default;

int QtProfile::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const QVariant value = settings_->value(Key(section, name));
  if (!value.isValid()) return defaultValue;
  bool ok = false;
  // Goes through text because an INI file gives its values back as strings: " 42 " reads as 42,
  // while "abc" falls back to defaultValue.
  const int number = value.toString().trimmed().toInt(&ok);
  return ok ? number : defaultValue;
}

std::string QtProfile::GetString(std::string_view section, std::string_view name,
                                 std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const QVariant value = settings_->value(Key(section, name));
  if (!value.isValid() || !value.canConvert<QString>()) return std::string(defaultValue);
  return Utf8ToGb(value.toString().toStdString());
}

void QtProfile::WriteInt(std::string_view section, std::string_view name, int value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(Key(section, name), value);
}

void QtProfile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(Key(section, name), QString::fromStdString(GbToUtf8(value)));
}

bool QtProfile::Sync() {
  std::lock_guard lock(mutex_);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

std::string QtProfile::FileName() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName().toStdString();
}

}  // namespace quorlane
