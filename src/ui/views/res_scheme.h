#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <atomic>

namespace quorlane {

// Resource numbers of the program's HTML resources.
inline constexpr int kAboutPageResource = 170;
inline constexpr int kVersionPageResource = 174;

// Declares the res scheme to the browser engine; before the QApplication is made.
void RegisterResScheme();

// The address of a program resource: "res://" with the program's full file name and the number.
QString ResourceAddress(const QString& programPath, int resource);

// Serves the style sheet, the About page and the version history page by their numbers,
// the last path segment of a res address; anything else is not found.
class CResSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
  int Served() const { return served_; }  // pages and sheets handed out

 private:
  std::atomic<int> served_{0};
};

}  // namespace quorlane
