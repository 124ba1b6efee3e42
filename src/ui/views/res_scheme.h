// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

namespace quorlane {

// Resource numbers of the program's HTML resources.
inline constexpr int kAboutPageResource = 170;
inline constexpr int kVersionPageResource = 174;

// Declares the res scheme to the browser engine; before the QApplication is made.
void RegisterResScheme();

// The address of a program resource: "res://" with the program's full file name and the
// resource's number or name; "about:blank" without a file name.
QString ResourceAddress(const QString& programPath, const QString& resource);
inline QString ResourceAddress(const QString& programPath, int resource) {
  return ResourceAddress(programPath, QString::number(resource));
}

// One of the program's own pages or its style sheet by its number, or a search service's logo
// by its name (the last path segment of its address): the bytes and their content type;
// nothing for anything else.
struct ProgramResource {
  QByteArray type;
  QByteArray bytes;
};
std::optional<ProgramResource> ReadProgramResource(const QString& number);

// The last path segment of the address under which the composed page is shown.
inline constexpr char kComposedPageName[] = "vellora.htm";

// Serves the style sheet, the About page and the version history page by their numbers, the
// last path segment of a res address, the search logos and the composed page file by their names. The
// composed page comes by this scheme rather than as a file, so that it shares the scheme of its style sheet
// while local pages stay kept from every other file. Anything else is not found.
class CResSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
  void SetComposedPage(const QString& file) { composedPage_ = file; }
  int SheetsServed() const { return sheetsServed_; }  // how often the style sheet was asked for

 private:
  QString composedPage_;
  int sheetsServed_ = 0;
};

}  // namespace quorlane
