// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtsettings/qt_profile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <utility>

#include "base/codepage.h"

namespace quorlane {

namespace {

QString Key(std::string_view section, std::string_view name) {
  return QString::fromLatin1(section.data(), static_cast<qsizetype>(section.size())) + '/' +
         QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

CQtProfile::CQtProfile() : CQtProfile(std::make_unique<QSettings>("Morvath", "Quorlane")) {}

CQtProfile::CQtProfile(const std::string& iniPath)
    : CQtProfile(std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat)) {}

CQtProfile::CQtProfile(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {
  // QSettings reads a section when one of its values is first asked for, and its status keeps
  // the first error for good: reading every section now finds a damaged file before anything
  // writes over it, and its error is never taken for that of a later write.
  (void)settings_->allKeys();
  if (settings_->status() == QSettings::FormatError) SetDamagedFileAside();
}

void CQtProfile::SetDamagedFileAside() {
  const QString file = settings_->fileName();
  const QSettings::Format format = settings_->format();
  QString aside = file + ".damaged";
  for (int n = 2; QFileInfo::exists(aside); ++n) aside = file + ".damaged." + QString::number(n);
  damage_ = DamagedSettings{file.toStdString(), {}};
  // Closed first, so that the settings opened again read the file's absence, not what was damaged.
  settings_.reset();
  if (QFile::rename(file, aside)) damage_->movedTo = aside.toStdString();
  settings_ = std::make_unique<QSettings>(file, format);
}

CQtProfile::~CQtProfile() = default;

int CQtProfile::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const QVariant value = settings_->value(Key(section, name));
  if (!value.isValid()) return defaultValue;
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok);
  return ok ? number : defaultValue;
}

std::string CQtProfile::GetString(std::string_view section, std::string_view name,
                                  std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const QVariant value = settings_->value(Key(section, name));
  if (!value.isValid() || !value.canConvert<QString>()) return std::string(defaultValue);
  return Utf8ToGb(value.toString().toStdString());
}

void CQtProfile::WriteInt(std::string_view section, std::string_view name, int value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(Key(section, name), value);
}

void CQtProfile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  settings_->setValue(Key(section, name), QString::fromStdString(GbToUtf8(value)));
}

bool CQtProfile::Sync() {
  std::lock_guard lock(mutex_);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

std::string CQtProfile::FileName() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName().toStdString();
}

std::optional<DamagedSettings> CQtProfile::TakeDamage() {
  std::lock_guard lock(mutex_);
  return std::exchange(damage_, std::nullopt);
}

std::string DescribeDamagedSettings(const DamagedSettings& damage) {
  const std::string kept =
      damage.movedTo.empty() ? "it could not be kept aside" : "it is kept as " + damage.movedTo;
  return "the settings file " + damage.file + " was damaged; " + kept +
         ", and the settings start from their defaults";
}

}  // namespace quorlane
