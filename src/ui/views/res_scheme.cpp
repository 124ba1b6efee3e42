// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/res_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "core/display/news_page.h"
#include "core/display/search_service.h"
#include "core/display/style_sheet.h"

namespace quorlane {

namespace {

bool IsSearchLogo(const QString& name) {
  for (const SearchServiceChoice& choice : SearchServiceChoices()) {
    if (!choice.service.logo.empty() && name == QString::fromStdString(choice.service.logo)) return true;
  }
  return false;
}

}  // namespace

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

std::optional<ProgramResource> ReadProgramResource(const QString& number) {
  ProgramResource resource{"text/html;charset=utf-8", {}};
  QString file;
  if (number == QString::number(kStyleSheetResource)) {
    // The core's sheet of the composed page, then the classes only other pages use.
    resource.bytes = QByteArray::fromStdString(NewsStyleSheet());
    resource.type = "text/css;charset=gb2312";
    file = ":/html/style-extra.css";
  } else if (number == QString::number(kAboutPageResource)) {
    file = ":/html/about.html";
  } else if (number == QString::number(kVersionPageResource)) {
    file = ":/html/versions.html";
  } else if (IsSearchLogo(number)) {
    resource.type = "image/svg+xml";
    file = ":/html/" + number;
  } else {
    return std::nullopt;
  }
  QFile contents(file);
  if (!contents.open(QIODevice::ReadOnly)) return std::nullopt;
  resource.bytes += contents.readAll();
  return resource;
}

void CResSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString number = job->requestUrl().path().section('/', -1);
  std::optional<ProgramResource> resource;
  if (number == kComposedPageName) {
    QFile page(composedPage_);
    // The page declares its own code page.
    if (!composedPage_.isEmpty() && page.open(QIODevice::ReadOnly)) resource = {"text/html", page.readAll()};
  } else {
    resource = ReadProgramResource(number);
    if (resource && number == QString::number(kStyleSheetResource)) ++sheetsServed_;
  }
  if (!resource) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(resource->bytes);
  job->reply(resource->type, buffer);
}

}  // namespace quorlane
