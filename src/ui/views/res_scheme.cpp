#include "ui/views/res_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "core/news_page.h"
#include "core/style_sheet.h"

namespace quorlane {

void RegisterResScheme() {
  QWebEngineUrlScheme scheme("res");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Not a local scheme: its pages load their style sheet from it like any site, and like any
  // site they cannot reach the files of the computer.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QString ResourceAddress(const QString& programPath, const QString& resource) {
  if (programPath.isEmpty()) return "about:blank";
  return "res://" + programPath + "/" + resource;
}

void CResSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString number = job->requestUrl().path().section('/', -1);
  QString file;
  QByteArray type = "text/html;charset=utf-8";
  QByteArray bytes;
  if (number == kComposedPageName) {
    file = composedPage_;
    type = "text/html";  // the page declares its own code page
  } else if (number == QString::number(kStyleSheetResource)) {
    // The core's sheet of the composed page, then the classes only other pages use.
    bytes = QByteArray::fromStdString(NewsStyleSheet());
    file = ":/html/style-extra.css";
    ++sheetsServed_;
    type = "text/css;charset=gb2312";
  } else if (number == QString::number(kAboutPageResource)) {
    file = ":/html/about.html";
  } else if (number == QString::number(kVersionPageResource)) {
    file = ":/html/versions.html";
  }
  QFile resource(file);
  if (file.isEmpty() || !resource.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  bytes += resource.readAll();
  auto* buffer = new QBuffer(job);
  buffer->setData(bytes);
  job->reply(type, buffer);
}

}  // namespace quorlane
