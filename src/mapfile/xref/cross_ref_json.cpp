/*
 * Streams the data set and the count rows straight to the output as one JSON object, building no
 * document in memory. Every text goes through write_string, which adds the quotes and escapes,
 * while write_list supplies brackets and separators and leaves each item's layout to a callback.
 * Keys, commas and braces are literal text, so the order of the statements is the order of the
 * output.
 */
#include "mapfile/xref/cross_ref_json.h"

#include <string_view>

namespace mapfile {
namespace {

// Texts are UTF-8 already; only quotes, backslashes and control characters need escapes.
void write_string(std::ostream& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.put('"');
  // Start of the run not yet written. For a"b the quote at 1 writes a, then the escape, and moves
  // this to 2; b follows after the loop.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and land among the
    // control characters.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.write(text.data() + plain, static_cast<std::streamsize>(i - plain));
    plain = i + 1;
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default: out << "\\u00" << hex[c >> 4] << hex[c & 0xF];
    }
  }
  out.write(text.data() + plain, static_cast<std::streamsize>(text.size() - plain));
  out.put('"');
}

// The separator goes before every item but the first, as JSON allows no trailing comma; an empty
// list gives [].
template <class T, class WriteItem>
void write_list(std::ostream& out, const std::vector<T>& items, WriteItem write_item,
                std::string_view separator) {
  out.put('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out << separator;
    write_item(items[i]);
  }
  out.put(']');
}

// Recurses through the item callback, one level per tree level; a leaf ends it with an empty list,
// as in ["label",[]].
void write_tree(std::ostream& out, const TreeModel& nodes) {
  write_list(
      out, nodes,
      [&](const TreeNode& node) {
        out.put('[');
        write_string(out, node.label);
        out.put(',');
        write_tree(out, node.children);
        out.put(']');
      },
      ",");
}

void write_sizes(std::ostream& out, const std::vector<SymbolSizeView>& sizes) {
  write_list(
      out, sizes,
      [&](const SymbolSizeView& s) {
        out.put('[');
        write_string(out, s.func);
        out.put(',');
        write_string(out, s.address);
        out << ',' << s.size << ',';
        write_string(out, s.module);
        out.put(']');
      },
      ",\n  ");
}

}  // namespace

void write_cross_ref_json(std::ostream& out, const CrossRefDataSet& data_set,
                          const std::vector<CountRow>& count_rows) {
  out << "{\n\"filename\": ";
  write_string(out, data_set.filename);

  out << ",\n\"symbol_definitions\": ";
  write_list(
      out, data_set.symbol_definitions,
      [&](const SymbolDefinition& d) {
        out.put('[');
        write_string(out, d.func);
        out.put(',');
        write_string(out, d.file_full);
        out.put(',');
        write_string(out, d.file);
        out.put(']');
      },
      ",\n  ");
  out << ",\n\"text_symbol_sizes\": ";
  write_sizes(out, data_set.text_symbol_sizes);
  out << ",\n\"first_symbol_sizes\": ";
  write_sizes(out, data_set.first_symbol_sizes);

  out << ",\n\"dict_file\": {";
  // An object, not an array, so write_list does not fit and the separator is handled here.
  bool first = true;
  for (const auto& [name, path] : data_set.dict_file) {
    out << (first ? "\n  " : ",\n  ");
    first = false;
    write_string(out, name);
    out << ": ";
    write_string(out, path);
  }
  out << "\n},\n\"rootlist1\": ";
  write_tree(out, data_set.rootlist1);
  out << ",\n\"rootlist2\": ";
  write_tree(out, data_set.rootlist2);

  out << ",\n\"count_rows\": ";
  write_list(
      out, count_rows,
      [&](const CountRow& row) {
        out.put('[');
        write_string(out, row.file);
        out.put(',');
        write_string(out, row.func_file);
        out.put(',');
        write_string(out, row.func);
        out << ',' << row.count << ']';
      },
      ",\n  ");
  out << "\n}\n";
}

}  // namespace mapfile
