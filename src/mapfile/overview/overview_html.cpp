/*
 * Builds the whole page as one string, appended from top to bottom: head and style, the table of
 * region bars, then for each region its treemap as SVG, a table of its largest entries and its
 * cell tree as JSON, and last the script. The drawn cells and the JSON describe the same tree:
 * each rect carries its path of child indices in data-n, and the script follows that path through
 * the JSON to find the cell under the mouse. Text from the map passes through one of three
 * escapers, chosen by where it lands: element text, a quoted attribute, or JSON in a script
 * element.
 */
#include "mapfile/overview/overview_html.h"

#include <cstdio>

#include "mapfile/output/json_writer.h"
#include "mapfile/overview/overview_layout.h"
#include "mapfile/report/report_html.h"
#include "mapfile/report/share_of_limit.h"

namespace mapfile {
namespace {

// The SVG's units; the script lays out zoomed cells in the same box with the same options.
constexpr double map_width = 1200, map_height = 640;
// These three must equal FONT, CHAR and MARGIN in the script, and font_size also the 11px of
// "svg.map text" in the style. If they differ, a name that is whole in the first view could be
// cut, or spill out of its cell, after a zoom.
constexpr double font_size = 11, char_width = 6.2, label_margin = 3;

// Counts the code points of UTF-8 text by skipping continuation bytes, which have the form
// 10xxxxxx. "中" takes three bytes and only the first is counted, so it gives 1.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first `n` code points of `text`.
std::string_view first_code_points(std::string_view text, std::size_t n) {
  // The condition reaches n-- only at the first byte of a code point, so the loop stops just
  // before code point n + 1 and cannot cut inside a character. For "中文名" and n = 2 it stops at i =
  // 6. With n = 0 it stops at once and the result is empty; a text of n code points or fewer runs
  // to the end and comes back whole.
  std::size_t i = 0;
  for (; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n-- == 0) break;
  return text.substr(0, i);
}

// A coordinate or percentage with at most two decimals, as short as it can be written: 12.50 gives
// "12.5" and 1200.00 gives "1200".
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  // The two decimals are always printed, so the trimming of zeros ends at the decimal point at the
  // latest and does not reach the zeros of the whole part: "1200.00" becomes "1200.", then the
  // point goes too.
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// For text between tags. It returns the escaped text, so that it can stand inside a chain of +.
std::string escaped(std::string_view text) {
  std::string out;
  append_html_escaped(out, text);
  return out;
}

// In an attribute value in double quotation marks.
std::string attribute(std::string_view text) {
  // Only the characters that matter inside double quotation marks are replaced. ">" and "'" stay
  // as they are, so the values this returns must be written between double quotation marks, not
  // single ones.
  std::string out;
  for (char c : text) {
    if (c == '"')
      out += "&quot;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

// JSON inside a <script> element: "<" written as \u003c, so no text can close the element.
void append_script_json_string(std::string& out, std::string_view text) {
  std::string json;
  append_json_string(json, text);
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
}

// The letters are a contract with the script: KINDS there maps them to words for the tooltip, and
// colour() tests for "f". A new kind needs a letter here and an entry in KINDS. "r" has no entry,
// as the region itself is not drawn as a cell.
char kind_letter(CellKind kind) {
  switch (kind) {
    case CellKind::region: return 'r';
    case CellKind::archive: return 'a';
    case CellKind::object: return 'o';
    case CellKind::member: return 'm';
    case CellKind::symbol: return 's';
    case CellKind::section: return 'c';
    case CellKind::fill: return 'f';
  }
  // Reached only with a value outside the enumeration; the switch names every kind.
  return 'c';
}

// [name, kind, bytes, detail, [children...]]; the children are left out when there are none.
void append_tree_json(std::string& out, const OverviewCell& cell) {
  // The script reads these arrays by position: node[0] is the name, node[1] the kind, node[2] the
  // bytes, node[3] the detail and node[4] the children. A symbol "main" of 12 bytes without detail
  // becomes ["main","s",12,""].
  out += '[';
  append_script_json_string(out, cell.name);
  out += ",\"";
  out += kind_letter(cell.kind);
  out += "\",";
  out += std::to_string(cell.bytes);
  out += ',';
  append_script_json_string(out, cell.detail);
  if (!cell.children.empty()) {
    out += ",[";
    // The children keep their order, since the indices in data-n and in the script's zoom path
    // count positions in this very list.
    for (std::size_t i = 0; i < cell.children.size(); ++i) {
      if (i) out += ',';
      append_tree_json(out, cell.children[i]);
    }
    out += ']';
  }
  out += ']';
}

// The buffer holds exactly "#", six hexadecimal digits and the terminating zero, so each component
// has to fit in two digits.
std::string colour_text(const CellColour& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// The colours of cell_colour() for the script: FILL, and COLOURS[top % hues][depth - 1].
std::string colour_table() {
  std::string out = "var FILL = \"" + colour_text(cell_colour(CellKind::fill, 0, 1)) +
                    "\";\nvar COLOURS = [";
  // One inner array per hue. The script wraps the top cell's index with top % COLOURS.length, so
  // the outer length has to be the number of hues.
  for (std::size_t top = 0; top < colour_hues; ++top) {
    out += top ? ",[" : "[";
    // Depth counts from 1 but the script's array from 0, hence depth - 1 there; it also clamps
    // deeper cells to the last shade. The symbol kind stands in for every kind but fill, because
    // the script draws them all from this table.
    for (int depth = 1; depth <= colour_depths; ++depth)
      out += (depth > 1 ? ",\"" : "\"") + colour_text(cell_colour(CellKind::symbol, top, depth)) +
             "\"";
    out += "]";
  }
  return out + "];";
}

// Class names that the style sheet colours. "ok" has no rule of its own, so its bar keeps the
// plain .bar colour.
const char* fullness_class(Fullness f) {
  switch (f) {
    case Fullness::normal: return "ok";
    case Fullness::high: return "high";
    case Fullness::critical: return "critical";
  }
  return "ok";
}

// Used both for a region's share of its length and for a cell's share of its region. 3312 of
// 262144 gives "1.26%"; where percent_of_limit() yields no value, the text is "-".
std::string percent_text(std::uint64_t used, std::uint64_t limit) {
  auto percent = percent_of_limit(used, limit);
  return percent ? *percent + "%" : "-";
}

// The cells of one region's treemap, each with its path of child indices from the region.
void append_svg_cells(std::string& out, const OverviewCell& root) {
  // The box starts at 0,0 and has the size written in the svg's viewBox, so the coordinates go
  // into the file without conversion.
  const std::vector<PlacedCell> placed = layout_cells(root, {0, 0, map_width, map_height});
  // A cell's path and top cell come from its parent, which stands before it.
  std::vector<std::string> paths(placed.size());
  // For each placed cell, the index of the region's direct child it lies in. It picks the hue, so
  // everything inside one archive has the same hue and differs only in shade by depth.
  std::vector<std::size_t> tops(placed.size());
  std::string labels;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedCell& p = placed[i];
    const bool top = p.parent == no_parent;
    // A cell with index 5 below the path "2.0" gets "2.0.5". The path starts at the region's
    // children, so the script can walk it from the root of the JSON tree.
    paths[i] = top ? std::to_string(p.index) : paths[p.parent] + "." + std::to_string(p.index);
    tops[i] = top ? p.index : tops[p.parent];

    // Rects are written in the order of the layout, parents first. SVG paints later elements on
    // top, so a child lies over its parent and the mouse meets the innermost cell.
    const TreemapRect& r = p.rect;
    out += "<rect x=\"" + number(r.x) + "\" y=\"" + number(r.y) + "\" width=\"" +
           number(r.width) + "\" height=\"" + number(r.height) + "\" fill=\"" +
           colour_text(cell_colour(p.cell->kind, tops[i], p.depth)) + "\" data-n=\"" + paths[i] +
           "\"/>\n";
    // The label is empty where even a shortened name does not fit; such a cell gets no text
    // element. A cell without nested cells also needs 11 + 2 * 3 = 17 units of height.
    const std::string label = fitted_label(p.cell->name, r.width);
    const bool room = p.nested || r.height >= font_size + 2 * label_margin;
    if (!label.empty() && room)
      labels += "<text x=\"" + number(r.x + label_margin) + "\" y=\"" +
                number(r.y + font_size) + "\">" + escaped(label) + "</text>\n";
  }
  // The labels were collected apart from the rects because a nested cell, written later, would
  // paint over its parent's label.
  out += labels;  // above every cell, so that no cell covers a label's descenders
}

// The words for the kinds that stand directly below a region; other kinds give an empty text.
const char* kind_text(CellKind kind) {
  switch (kind) {
    case CellKind::archive: return "archive";
    case CellKind::object: return "object file";
    case CellKind::fill: return "fill";
    default: return "";
  }
}

// The region's largest archives and object files as a table, for reading and printing: the
// treemap's labels are cut short where a name does not fit its cell.
void append_largest(std::string& out, const OverviewCell& region) {
  if (region.children.empty()) return;
  // The first ten children are the ten largest, because an OverviewCell keeps its children sorted
  // by size. Nothing is sorted here.
  constexpr std::size_t shown = 10;
  out += "<table class=\"largest\">\n<thead><tr><th>largest in " + escaped(region.name) +
         "</th><th>kind</th><th class=\"num\">bytes</th><th class=\"num\">share</th></tr>"
         "</thead>\n<tbody>\n";
  for (std::size_t i = 0; i < region.children.size() && i < shown; ++i) {
    const OverviewCell& cell = region.children[i];
    out += "<tr><td class=\"name\"";
    // The detail of an archive or object is its path. It goes into a quoted attribute and so
    // through attribute(), while the name below is element text and goes through escaped().
    if (!cell.detail.empty()) out += " title=\"" + attribute(cell.detail) + "\"";
    // The share is of the bytes used in the region, not of the region's length: 60 bytes in a
    // region with 95 used is 60 of 95, even if the region is 100 long. The script's tooltip counts
    // the same way.
    out += ">" + escaped(cell.name) + "</td><td>" + kind_text(cell.kind) +
           "</td><td class=\"num\">" + std::to_string(cell.bytes) + "</td><td class=\"num\">" +
           percent_text(cell.bytes, region.bytes) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// The class names here are the ones written by the functions of this file and looked up by the
// script, so rename them together. "pointer-events:none" on the labels lets the mouse reach the
// rect below, which carries data-n; without it, hovering or clicking on a label would find no
// cell. The tooltip has the same setting and stays hidden until the script shows it.
const char* const style = R"css(<style>
body{font:14px/1.4 system-ui,-apple-system,"Segoe UI",Roboto,"Microsoft YaHei",sans-serif;margin:24px 32px;color:#1d2329;background:#fff}
h1{font-size:22px;margin:0 0 2px}h2{font-size:17px;margin:28px 0 4px}
.made{color:#5b6670;margin:0 0 18px}
table.regions{border-collapse:collapse;min-width:720px}
.regions th,.regions td{padding:5px 10px;border-bottom:1px solid #e3e7eb;text-align:left}
.regions td.num,.regions th.num{text-align:right;font-variant-numeric:tabular-nums}
.regions a{color:inherit}
.track{width:320px;height:12px;background:#eef1f4;border-radius:3px;overflow:hidden}
.bar{height:100%;background:#3d85c6}
.high .bar{background:#f0a30a}.critical .bar{background:#d9363e}
.critical td.pct{color:#b3262d;font-weight:600}.high td.pct{color:#9a6200;font-weight:600}
.used{color:#5b6670;margin:0 0 6px}
nav.crumbs{margin:0 0 6px;min-height:20px}
nav.crumbs a{color:#1f5fa8;cursor:pointer;text-decoration:none}nav.crumbs a:hover{text-decoration:underline}
nav.crumbs span.sep{color:#8a949c;margin:0 6px}
svg.map{width:100%;max-width:1200px;height:auto;display:block;border:1px solid #d5dbe0;background:#f7f9fb;cursor:zoom-in}
svg.map rect{stroke:#fff;stroke-width:.6}
svg.map text{font-size:11px;fill:#12181d;pointer-events:none}
.tip{position:fixed;display:none;background:#1d2329;color:#fff;padding:6px 9px;border-radius:4px;font-size:12px;max-width:520px;pointer-events:none;z-index:2;white-space:pre-wrap}
.none{color:#5b6670}
table.largest{border-collapse:collapse;margin-top:10px;min-width:520px}
.largest th,.largest td{padding:3px 10px;border-bottom:1px solid #e3e7eb;text-align:left}
.largest td.num,.largest th.num{text-align:right;font-variant-numeric:tabular-nums}
.largest td.name{word-break:break-all}
footer{margin-top:28px;color:#8a949c;font-size:12px}
</style>
)css";

// Hover, zoom, breadcrumb, Backspace and the address's "#REGION/cell/..."; the layout is the same
// squarified layout as the core's (see squarify.cpp and overview_layout.cpp), step for step.
const char* const script_body = R"js(
(function () {
  "use strict";
  var W = 1200, H = 640, PAD = 2, HEADER = 14, MIN_NESTED = 20, MIN_CELL = 1;
  var FONT = 11, CHAR = 6.2, MARGIN = 3;
  var KINDS = {a: "archive", o: "object file", m: "archive member", s: "symbol", c: "section", f: "fill"};
  var tip = document.querySelector(".tip");
  var maps = [], last = null;

  function squarify(weights, b) {
    var cells = weights.map(function () { return {x: b.x + b.w, y: b.y + b.h, w: 0, h: 0}; });
    var order = [], total = 0;
    weights.forEach(function (w, i) { if (w > 0) { order.push(i); total += w; } });
    if (!order.length || b.w <= 0 || b.h <= 0) return cells;
    order.sort(function (a, c) { return weights[c] - weights[a] || a - c; });
    var scale = b.w * b.h / total;
    function area(k) { return weights[order[k]] * scale; }
    function worst(s, l, m, side) { return Math.max(side * side * l / (s * s), s * s / (side * side * m)); }
    var f = {x: b.x, y: b.y, w: b.w, h: b.h}, i = 0;
    while (i < order.length) {
      var cols = f.w >= f.h, side = cols ? f.h : f.w;
      var sum = area(i), wr = worst(sum, area(i), area(i), side), j = i + 1;
      for (; j < order.length; j++) {
        var g = worst(sum + area(j), area(i), area(j), side);
        if (g > wr) break;
        sum += area(j); wr = g;
      }
      var extent = cols ? f.w : f.h;
      var t = j === order.length ? extent : Math.min(extent, sum / side), along = 0;
      for (var k = i; k < j; k++) {
        var len = k + 1 === j ? side - along : Math.min(side - along, area(k) / t);
        cells[order[k]] = cols ? {x: f.x, y: f.y + along, w: t, h: len} : {x: f.x + along, y: f.y, w: len, h: t};
        along += len;
      }
      if (cols) { f.x += t; f.w = Math.max(0, f.w - t); } else { f.y += t; f.h = Math.max(0, f.h - t); }
      i = j;
    }
    return cells;
  }

  function num(v) { return String(Math.round(v * 100) / 100); }
  function esc(s) { return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;"); }
  function label(name, width) {
    var chars = Array.from(name), room = (width - 2 * MARGIN) / CHAR;
    if (chars.length <= room) return name;
    if (room >= 4) return chars.slice(0, Math.floor(room) - 1).join("") + "\u2026";
    return "";
  }
  function colour(kind, top, depth) {
    if (kind === "f") return FILL;
    var shades = COLOURS[top % COLOURS.length];
    return shades[Math.min(Math.max(depth, 1), shades.length) - 1];
  }
  function kids(node) { return node[4] || []; }

  // The cells below `node` (reached by `path`) laid out in the whole box, as SVG text.
  function render(m, node, path) {
    var out = [], labels = [];
    function place(parent, ppath, box, depth, top) {
      var rects = squarify(kids(parent).map(function (c) { return c[2]; }), box);
      rects.forEach(function (r, i) {
        if (r.w < MIN_CELL || r.h < MIN_CELL) return;
        var c = kids(parent)[i], p = ppath.concat([i]), t = top === null ? (path.length ? path[0] : i) : top;
        var nested = kids(c).length > 0 && r.w >= 2 * PAD + MIN_NESTED && r.h >= HEADER + PAD + MIN_NESTED;
        out.push('<rect x="' + num(r.x) + '" y="' + num(r.y) + '" width="' + num(r.w) + '" height="' + num(r.h) +
                 '" fill="' + colour(c[1], t, path.length + depth) + '" data-n="' + p.join(".") + '"/>');
        var text = label(c[0], r.w);
        if (text && (nested || r.h >= FONT + 2 * MARGIN))
          labels.push('<text x="' + num(r.x + MARGIN) + '" y="' + num(r.y + FONT) + '">' + esc(text) + "</text>");
        if (nested)
          place(c, p, {x: r.x + PAD, y: r.y + HEADER, w: r.w - 2 * PAD, h: r.h - HEADER - PAD}, depth + 1, t);
      });
    }
    place(node, path, {x: 0, y: 0, w: W, h: H}, 1, null);
    return out.concat(labels).join("\n");
  }

  function nodeAt(m, path) {
    var node = m.tree;
    for (var i = 0; i < path.length; i++) node = kids(node)[path[i]];
    return node;
  }

  // `remember`: the user zoomed, so the address names the cell (a link to it opens it again).
  function zoom(m, path, remember) {
    m.path = path;
    m.g.innerHTML = path.length ? render(m, nodeAt(m, path), path) : m.initial;
    var nav = m.crumbs;
    nav.textContent = "";
    var node = m.tree;
    for (var i = 0; i <= path.length; i++) {
      if (i) {
        node = kids(node)[path[i - 1]];
        var sep = document.createElement("span");
        sep.className = "sep";
        sep.textContent = "\u203a";
        nav.appendChild(sep);
      }
      var a = document.createElement("a");
      a.textContent = node[0];
      a.dataset.depth = String(i);
      nav.appendChild(a);
    }
    if (!remember) return;
    var names = [m.tree[0]];
    node = m.tree;
    path.forEach(function (k) { node = kids(node)[k]; names.push(node[0]); });
    try { history.replaceState(null, "", "#" + names.map(encodeURIComponent).join("/")); } catch (e) {}
  }

  function share(m, bytes) {
    return m.tree[2] ? (bytes * 100 / m.tree[2]).toFixed(2) + "% of " + m.tree[0] : "";
  }

  function pathOf(el) {
    var n = el && el.getAttribute && el.getAttribute("data-n");
    return n === null || n === undefined ? null : n.split(".").map(Number);
  }

  document.querySelectorAll("section.treemap").forEach(function (sec) {
    var m = {
      tree: JSON.parse(sec.querySelector("script.tree").textContent),
      sec: sec, svg: sec.querySelector("svg.map"), crumbs: sec.querySelector("nav.crumbs"), path: []
    };
    m.g = m.svg.querySelector("g.cells");
    m.initial = m.g.innerHTML;
    maps.push(m);
    zoom(m, [], false);
    m.crumbs.addEventListener("click", function (e) {
      var d = e.target.dataset && e.target.dataset.depth;
      if (d !== undefined) { last = m; zoom(m, m.path.slice(0, Number(d)), true); }
    });
    m.svg.addEventListener("mousemove", function (e) {
      var p = pathOf(e.target);
      if (!p) { tip.style.display = "none"; return; }
      var n = nodeAt(m, p);
      tip.textContent = n[0] + (n[3] ? "\n" + n[3] : "") + "\n" + (KINDS[n[1]] || "") + ", " + n[2] + " bytes, " + share(m, n[2]);
      tip.style.left = Math.min(e.clientX + 14, window.innerWidth - 340) + "px";
      tip.style.top = e.clientY + 16 + "px";
      tip.style.display = "block";
    });
    m.svg.addEventListener("mouseleave", function () { tip.style.display = "none"; });
    m.svg.addEventListener("click", function (e) {
      var p = pathOf(e.target);
      last = m;
      if (!p || p.length <= m.path.length) return;
      var next = p.slice(0, m.path.length + 1);
      if (kids(nodeAt(m, next)).length) zoom(m, next, true);
    });
  });

  document.addEventListener("keydown", function (e) {
    if (e.key !== "Backspace" || !last || !last.path.length) return;
    e.preventDefault();
    zoom(last, last.path.slice(0, -1), true);
  });

  // "#FLASH/libc.a/lib_a-memcpy.o": that region's treemap zoomed into that cell.
  if (location.hash.length > 1) {
    var names = location.hash.slice(1).split("/").map(decodeURIComponent);
    maps.forEach(function (m) {
      if (m.tree[0] !== names[0]) return;
      var node = m.tree, path = [];
      for (var i = 1; i < names.length; i++) {
        var k = kids(node).findIndex(function (c) { return c[0] === names[i]; });
        if (k < 0 || !kids(kids(node)[k]).length) break;
        path.push(k);
        node = kids(node)[k];
      }
      last = m;
      zoom(m, path, false);
      m.sec.scrollIntoView();
    });
  }
})();
)js";

}  // namespace

// With width 60 there is room for (60 - 6) / 6.2 = 8.7 characters, so a longer name keeps 8 - 1 =
// 7 of them and the ellipsis takes the eighth place: "uart_configure_baudrate" becomes "uart_co…".
std::string fitted_label(std::string_view name, double width) {
  const double room = (width - 2 * label_margin) / char_width;
  const std::size_t length = code_points(name);
  // Compared as doubles because room is negative in a cell narrower than its two margins. The
  // conversion to an unsigned number below happens only once room is at least 4, so it cannot
  // wrap.
  if (double(length) <= room) return std::string(name);
  if (room >= 4) return std::string(first_code_points(name, std::size_t(room) - 1)) + "\u2026";
  return {};
}

// The treemaps are drawn here in full, so the page shows its bars, maps and tables even where
// scripts do not run; hovering, zooming and the breadcrumb need the script.
std::string render_overview_html(const Overview& overview, std::string_view map_name,
                                 std::string_view made_at) {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Overview of " + escaped(map_name) + "</title>\n";
  out += style;
  out += "</head>\n<body>\n";
  out += "<header>\n<h1>" + escaped(map_name) + "</h1>\n";
  out += "<p class=\"made\">Memory overview made " + escaped(made_at) + "</p>\n</header>\n";

  out += "<section class=\"bars\">\n<h2>Memory regions</h2>\n";
  // Without regions the page holds this sentence in place of the table, and no treemap section
  // follows.
  if (overview.regions.empty()) {
    out += "<p class=\"none\">This map has no memory regions: its memory configuration names no "
           "region besides GNU ld's default one.</p>\n";
  } else {
    out += "<table class=\"regions\">\n<thead><tr><th>region</th><th class=\"num\">used</th>"
           "<th class=\"num\">limit</th><th class=\"num\">used %</th><th></th></tr></thead>\n"
           "<tbody>\n";
    for (std::size_t i = 0; i < overview.regions.size(); ++i) {
      const RegionUsage& r = overview.regions[i];
      // The bar's width in percent, held at 100 so that an overfull region does not outgrow its
      // track; the text beside it is not clamped here. A region of length 0 has a full bar if it
      // holds bytes, in line with fullness(), and an empty one otherwise. The conversion to double
      // comes before the multiplication by 100, which could overflow in 64 bits.
      const double share =
          r.limit == 0 ? (r.used ? 100.0 : 0.0)
                       : std::min(100.0, double(r.used) * 100.0 / double(r.limit));
      // The class sits on the row because the style colours two things below it: the bar and the
      // percentage.
      out += "<tr class=\"" + std::string(fullness_class(fullness(r.used, r.limit))) + "\">";
      // The link target is the id of the treemap section written further down with the same index,
      // so both have to count the regions alike.
      out += "<td><a href=\"#map-" + std::to_string(i) + "\">" + escaped(r.name) + "</a></td>";
      out += "<td class=\"num\">" + std::to_string(r.used) + "</td>";
      out += "<td class=\"num\">" + std::to_string(r.limit) + "</td>";
      out += "<td class=\"num pct\">" + percent_text(r.used, r.limit) + "</td>";
      out += "<td><div class=\"track\"><div class=\"bar\" style=\"width:" + number(share) +
             "%\"></div></div></td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
  out += "</section>\n";

  // Regions and treemaps belong together by position. The double bound keeps both accesses in
  // range if the lists differ in length.
  for (std::size_t i = 0; i < overview.treemaps.size() && i < overview.regions.size(); ++i) {
    const OverviewCell& tree = overview.treemaps[i];
    const RegionUsage& r = overview.regions[i];
    out += "<section class=\"treemap\" id=\"map-" + std::to_string(i) + "\">\n";
    out += "<h2>" + escaped(r.name) + "</h2>\n";
    out += "<p class=\"used\">" + std::to_string(r.used) + " of " + std::to_string(r.limit) +
           " bytes used (" + percent_text(r.used, r.limit) +
           "). Click a cell to zoom in; the path above the map or Backspace zooms out.</p>\n";
    // Left empty on purpose: the script fills it when it first calls zoom() with an empty path,
    // and again after each zoom.
    out += "<nav class=\"crumbs\"></nav>\n";
    // The script finds these elements by their classes. It saves the contents of g.cells at the
    // start and puts them back when the user zooms out to the region, so only cells and labels
    // belong in that group.
    out += "<svg class=\"map\" viewBox=\"0 0 " + number(map_width) + " " + number(map_height) +
           "\" role=\"img\" aria-label=\"" + attribute("treemap of " + r.name) +
           "\">\n<g class=\"cells\">\n";
    // This text has no data-n, so hovering over it shows no tooltip and a click does not zoom.
    if (tree.children.empty())
      out += "<text x=\"12\" y=\"24\">nothing in this region</text>\n";
    else
      append_svg_cells(out, tree);
    out += "</g>\n</svg>\n";
    append_largest(out, tree);
    // A script element of this type is not run by the browser; the page's script reads its text
    // with JSON.parse. The root is the region itself, whose name is compared with the first part
    // of the address after "#".
    out += "<script type=\"application/json\" class=\"tree\">";
    append_tree_json(out, tree);
    out += "</script>\n</section>\n";
  }

  // One tooltip serves every treemap. It has to stand before the script, which looks it up as soon
  // as it runs.
  out += "<div class=\"tip\"></div>\n";
  out += "<footer>parsetool-cli overview</footer>\n";
  // The colour table comes first in the same element because the script uses FILL and COLOURS when
  // it draws, possibly at once for an address that names a cell. The element stands at the end of
  // the body so that the sections it searches for already exist.
  out += "<script>\n" + colour_table();
  out += script_body;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace mapfile
