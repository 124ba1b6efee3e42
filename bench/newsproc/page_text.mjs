// SPDX-License-Identifier: GPL-3.0-or-later
// The visible text of pages, for the extraction figure of bench/harness.py.
//
// usage: node page_text.mjs MODULES_DIR REQUESTS OUTPUT
//
// MODULES_DIR holds node_modules with @mozilla/readability and jsdom. REQUESTS has one JSON
// object a line: {key, url, html, readability}. With readability true the page goes through
// Mozilla Readability first and the text is that of the article it finds; otherwise it is the
// text of the page's body as it stands. Both are rendered the same way: text nodes outside
// script, style, template and hidden elements, white space collapsed, a line break around every
// block, so that words of neighbouring blocks stay apart. OUTPUT gets {key, text} lines.
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";

const [modules, requests, output] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "package.json"));
const { JSDOM, VirtualConsole } = require("jsdom");
const { Readability } = require("@mozilla/readability");

const SKIPPED = new Set(["SCRIPT", "STYLE", "TEMPLATE", "HEAD"]);
const BLOCKS = new Set([
  "ADDRESS", "ARTICLE", "ASIDE", "BLOCKQUOTE", "BR", "CAPTION", "CENTER", "DD", "DIV", "DL", "DT", "FIELDSET",
  "FIGCAPTION", "FIGURE", "FOOTER", "FORM", "H1", "H2", "H3", "H4", "H5", "H6", "HEADER", "HR", "LI", "MAIN",
  "NAV", "OL", "P", "PRE", "SECTION", "TABLE", "TD", "TH", "TR", "UL",
]);

function render(root) {
  const parts = [];
  const walk = (node) => {
    if (node.nodeType === 3) {
      parts.push(node.data.replace(/\s+/g, " "));
      return;
    }
    if (node.nodeType !== 1 || SKIPPED.has(node.tagName) || node.hasAttribute("hidden")) return;
    const block = BLOCKS.has(node.tagName);
    if (block) parts.push("\n");
    for (const child of node.childNodes) walk(child);
    if (block) parts.push("\n");
  };
  walk(root);
  return parts.join("").split("\n").map((line) => line.trim()).filter((line) => line).join("\n");
}

function text(request) {
  // Pages are read as a browser with scripts off would read them; their complaints are not ours.
  const dom = new JSDOM(request.html, { url: request.url, virtualConsole: new VirtualConsole() });
  const document = dom.window.document;
  if (!request.readability) return document.body ? render(document.body) : "";
  const article = new Readability(document).parse();
  if (!article || !article.content) return "";
  const content = new JSDOM(`<body>${article.content}</body>`, { virtualConsole: new VirtualConsole() });
  return render(content.window.document.body);
}

const out = fs.createWriteStream(output);
for await (const line of readline.createInterface({ input: fs.createReadStream(requests) })) {
  if (!line.trim()) continue;
  const request = JSON.parse(line);
  let result = "";
  try {
    result = text(request);
  } catch (error) {
    process.stderr.write(`page_text: ${request.key}: ${error.message}\n`);
  }
  out.write(JSON.stringify({ key: request.key, text: result }) + "\n");
}
out.end();
