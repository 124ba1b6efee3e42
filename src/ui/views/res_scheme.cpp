#include "ui/views/res_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "core/news_page.h"

namespace quorlane {

void RegisterResScheme() {
  QWebEngineUrlScheme scheme("res");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Local: web pages from the network may not load it; local pages (the composed page) may.
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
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
  if (number == kComposedPageName) {
    file = composedPage_;
    type = "text/html";  // the page declares its own code page
  } else if (number == QString::number(kStyleSheetResource)) {
    file = ":/html/style.css";
    type = "text/css;charset=utf-8";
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
  const QByteArray bytes = resource.readAll();
  auto* buffer = new QBuffer(job);
  buffer->setData(bytes);
  ++served_;
  job->reply(type, buffer);
}

}  // namespace quorlane
