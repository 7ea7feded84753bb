/*
 * Walks the bytes of a TrueType file and refuses it, with a reason, unless the offsets and counts
 * it checks stay inside their tables. CheckFontFile reads through Bytes, whose number getters do
 * no checks, so a range is tested before it is read. The order matters: the directory fills the
 * Table records, fixed fields then give the glyph count and line height, and the glyph walk relies
 * on both. That walk also records the parts of composite glyphs, which a second pass checks for
 * loops and depth. CheckCmapSubtable handles the character maps last.
 */
#include "platform/render/font_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// TrueType is big-endian throughout.
class Bytes {
 public:
  Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  // Compares by subtraction, so a huge offset plus length cannot wrap round. With size 100, offset
  // 90 and length 20, the test is 20 <= 10 and fails.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  // The getters read without a bounds test; the caller must have proved that the bytes exist.
  uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]); }
  int16_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  // The bytes are widened before shifting, as a top byte of 0x80 or more would otherwise reach the
  // sign bit of an int.
  uint32_t U32(uint64_t at) const {
    return static_cast<uint32_t>(data_[at]) << 24 | static_cast<uint32_t>(data_[at + 1]) << 16 |
           static_cast<uint32_t>(data_[at + 2]) << 8 | data_[at + 3];
  }
  uint8_t U8(uint64_t at) const { return data_[at]; }

 private:
  const unsigned char* data_;
  size_t size_;
};

// Where a table lies, counted from the start of the file; found stays false until the directory
// names it.
struct Table {
  uint64_t offset = 0, length = 0;
  bool found = false;
};

// Composite glyphs may nest this deep; the rasteriser recurses into them.
constexpr int kMaxCompositeDepth = 8;
// A glyph may be at most this many times the line height across.
constexpr int kMaxGlyphLines = 16;

// Checks one character map, at an absolute file offset, against the end of the cmap table. On
// success error is left untouched, and the caller adds the common prefix to a reason.
bool CheckCmapSubtable(const Bytes& b, const Table& cmap, uint64_t at, std::string& error) {
  const uint64_t end = cmap.offset + cmap.length;
  if (at + 4 > end) return (error = "a character map lies outside its table", false);
  const uint16_t format = b.U16(at);
  switch (format) {
    case 0:
      // Six header bytes and 256 one-byte entries.
      if (at + 262 > end) return (error = "a character map is cut short", false);
      return true;
    case 4: {
      if (at + 14 > end) return (error = "a character map is cut short", false);
      // The header stores twice the segment count, so 10 means five segments and an odd value is
      // damaged.
      const uint16_t segX2 = b.U16(at + 6);
      const uint32_t segs = segX2 / 2u;
      if (segX2 == 0 || segX2 % 2) return (error = "a character map has a bad segment count", false);
      // The binary search runs on these header values: they must be the
      // ones the segment count implies.
      uint32_t range = 2;
      uint16_t selector = 0;
      // Finds the largest power of two within segX2. For 10, range goes 2, 4, 8 and selector ends
      // at 2, so the last header value must be 10 - 8 = 2.
      while (range * 2 <= segX2) {
        range *= 2;
        ++selector;
      }
      if (b.U16(at + 8) != range || b.U16(at + 10) != selector || b.U16(at + 12) != segX2 - range)
        return (error = "a character map has inconsistent search values", false);
      // Four arrays follow one another, with two padding bytes after the first. For segX2 = 4 they
      // start at 14, 20, 24 and 28 bytes from the map.
      const uint64_t ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
      if (ranges + segX2 > end) return (error = "a character map is cut short", false);
      for (uint32_t i = 0; i < segs; ++i) {
        const uint16_t last = b.U16(ends + 2 * i), first = b.U16(starts + 2 * i);
        const uint16_t rangeOffset = b.U16(ranges + 2 * i);
        if (first > last) continue;  // an empty segment matches nothing
        if (rangeOffset == 0) continue;
        // A range offset counts from its own entry, and the segment's last code reads farthest.
        // For entry 1 with offset 4 and codes 65 to 70, that is ranges + 2 + 4 + 10.
        const uint64_t lastRead = ranges + 2 * i + rangeOffset + 2ull * (last - first);
        if (lastRead + 2 > end) return (error = "a character map points past its table", false);
      }
      return true;
    }
    case 6: {
      if (at + 10 > end) return (error = "a character map is cut short", false);
      if (at + 10 + 2ull * b.U16(at + 8) > end) return (error = "a character map is cut short", false);
      return true;
    }
    case 12:
    case 13: {
      if (at + 16 > end) return (error = "a character map is cut short", false);
      // The 64-bit product keeps a group count near the 32-bit limit from wrapping to a small
      // size.
      if (at + 16 + 12ull * b.U32(at + 12) > end) return (error = "a character map is cut short", false);
      return true;
    }
    default:
      return true;  // formats the rasteriser ignores
  }
}

}  // namespace

bool CheckFontFile(const unsigned char* data, size_t size, std::string& error) {
  auto fail = [&](const char* why) {
    error = std::string("not a usable TrueType font: ") + why;
    return false;
  };
  if (!data) return fail("no data");
  Bytes b(data, size);
  if (!b.Has(0, 12)) return fail("shorter than its header");
  const uint32_t version = b.U32(0);
  if (version != 0x00010000u && version != 0x74727565u) return fail("not TrueType outlines");
  const uint16_t numTables = b.U16(4);
  if (!b.Has(12, 16ull * numTables)) return fail("the table directory is cut short");

  Table head, hhea, maxp, hmtx, loca, glyf, cmap;
  struct Wanted {
    const char* tag;
    Table* table;
    // Covers the fixed fields read below; 0 marks tables whose needed length depends on counts and
    // is tested later.
    uint64_t minLength;
  } wanted[] = {{"head", &head, 54}, {"hhea", &hhea, 36}, {"maxp", &maxp, 6}, {"hmtx", &hmtx, 0},
                {"loca", &loca, 0},  {"glyf", &glyf, 0},  {"cmap", &cmap, 4}};
  for (uint16_t i = 0; i < numTables; ++i) {
    const uint64_t record = 12 + 16ull * i;
    const uint64_t offset = b.U32(record + 8), length = b.U32(record + 12);
    // Applies to tables the check does not otherwise use as well.
    if (!b.Has(offset, length)) return fail("a table lies outside the file");
    for (Wanted& w : wanted)
      if (data[record] == w.tag[0] && data[record + 1] == w.tag[1] && data[record + 2] == w.tag[2] &&
          data[record + 3] == w.tag[3]) {
        // The rasteriser uses the first table of each name.
        if (w.table->found) continue;
        *w.table = {offset, length, true};
      }
  }
  for (const Wanted& w : wanted) {
    if (!w.table->found) return error = std::string("not a usable TrueType font: no ") + w.tag + " table", false;
    if (w.table->length < w.minLength)
      return error = std::string("not a usable TrueType font: the ") + w.tag + " table is too short", false;
  }

  const int16_t locFormat = b.S16(head.offset + 50);
  if (locFormat != 0 && locFormat != 1) return fail("bad glyph location format");
  const uint32_t numGlyphs = b.U16(maxp.offset + 4);
  if (numGlyphs == 0) return fail("no glyphs");
  const int ascent = b.S16(hhea.offset + 4), descent = b.S16(hhea.offset + 6);
  // Descent is normally negative: 1900 and -500 give 2400. The result must be positive because it
  // is cast to unsigned below.
  if (ascent - descent <= 0) return fail("no line height");
  const uint32_t longMetrics = b.U16(hhea.offset + 34);
  if (longMetrics == 0 || longMetrics > numGlyphs) return fail("bad metrics count");
  // The first longMetrics glyphs take four bytes and the rest two: 10 glyphs with 3 long ones need
  // 12 + 14 = 26.
  if (hmtx.length < 4ull * longMetrics + 2ull * (numGlyphs - longMetrics)) return fail("the metrics are cut short");

  const uint64_t locaEntry = locFormat == 0 ? 2 : 4;
  // One entry more than there are glyphs, since a glyph ends where the next begins.
  if (loca.length < locaEntry * (numGlyphs + 1ull)) return fail("the glyph locations are cut short");
  auto glyphStart = [&](uint32_t g) -> uint64_t {
    // The short format stores half the offset, so an entry of 50 means byte 100.
    return locFormat == 0 ? 2ull * b.U16(loca.offset + 2ull * g) : b.U32(loca.offset + 4ull * g);
  };

  // Every glyph's outline is walked the way the rasteriser will walk it.
  const uint64_t lineHeight = static_cast<uint64_t>(ascent - descent);
  // The parts named by each composite glyph; an empty list means a simple or empty glyph.
  std::vector<std::vector<uint16_t>> parts(numGlyphs);
  for (uint32_t g = 0; g < numGlyphs; ++g) {
    const uint64_t start = glyphStart(g), end = glyphStart(g + 1);
    if (end < start || end > glyf.length) return fail("a glyph lies outside the glyph table");
    if (start == end) continue;  // an empty glyph (a space)
    if (end - start < 10) return fail("a glyph is cut short");
    const uint64_t at = glyf.offset + start, stop = glyf.offset + end;
    const int16_t contours = b.S16(at);
    const int x0 = b.S16(at + 2), y0 = b.S16(at + 4), x1 = b.S16(at + 6), y1 = b.S16(at + 8);
    if (x1 < x0 || y1 < y0) return fail("a glyph has inverted bounds");
    if (static_cast<uint64_t>(x1 - x0) > kMaxGlyphLines * lineHeight ||
        static_cast<uint64_t>(y1 - y0) > kMaxGlyphLines * lineHeight)
      return fail("a glyph is far larger than a line");
    if (contours > 0) {
      uint64_t p = at + 10;
      if (p + 2ull * contours + 2 > stop) return fail("a glyph is cut short");
      uint32_t previous = 0;
      for (int c = 0; c < contours; ++c) {
        const uint32_t last = b.U16(p + 2ull * c);
        if (c && last < previous) return fail("a glyph's contours go backwards");
        previous = last;
      }
      // Contours store the index of their last point, so a final index of 11 means 12 points.
      const uint64_t points = previous + 1ull;
      p += 2ull * contours;
      const uint64_t instructions = b.U16(p);
      // An instruction length that runs past the glyph is caught by the first flag read, as there
      // is at least one point.
      p += 2 + instructions;
      // Flags (with repeats), then the x and y coordinates they size.
      uint64_t xBytes = 0, yBytes = 0;
      for (uint64_t n = 0; n < points;) {
        if (p >= stop) return fail("a glyph's points are cut short");
        const uint8_t flag = b.U8(p++);
        uint64_t repeat = 1;
        if (flag & 8) {
          if (p >= stop) return fail("a glyph's points are cut short");
          // The count byte gives extra copies: a 3 makes this flag cover four points.
          repeat += b.U8(p++);
        }
        if (repeat > points - n) repeat = points - n;
        // A short coordinate takes one byte, a repeated one none, and others two. Four points with
        // bit 2 set add four x bytes.
        xBytes += repeat * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
        yBytes += repeat * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
        n += repeat;
      }
      if (p + xBytes + yBytes > stop) return fail("a glyph's coordinates are cut short");
    } else if (contours < 0) {  // the rasteriser reads any negative count as composite
      uint64_t p = at + 10;
      for (bool more = true; more;) {
        if (p + 4 > stop) return fail("a composite glyph is cut short");
        const uint16_t flags = b.U16(p), part = b.U16(p + 2);
        if (part >= numGlyphs) return fail("a composite glyph names a missing glyph");
        // Parts placed by matching points rather than by offsets are not drawn by the
        // rasteriser (it stops the program on them).
        if (!(flags & 2)) return fail("a composite glyph places a part by matching points");
        parts[g].push_back(part);
        // Offsets take four bytes as words or two as bytes; a single scale, two scales or a 2x2
        // matrix may follow.
        p += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8)
          p += 2;
        else if (flags & 64)
          p += 4;
        else if (flags & 128)
          p += 8;
        if (p > stop) return fail("a composite glyph is cut short");
        more = flags & 32;
      }
    }
  }

  // Composite glyphs must form shallow trees: no glyph may contain itself.
  std::vector<int> depth(numGlyphs, -1);  // -2 while being walked
  // Holds a glyph and the index of its next part, so the walk needs no recursion.
  std::vector<std::pair<uint32_t, size_t>> stack;
  for (uint32_t root = 0; root < numGlyphs; ++root) {
    if (depth[root] != -1 || parts[root].empty()) continue;
    stack.assign(1, {root, 0});
    depth[root] = -2;
    while (!stack.empty()) {
      auto& [g, next] = stack.back();
      if (next < parts[g].size()) {
        // Copied and advanced before the push below, which may move the stack and leave g and next
        // dangling.
        const uint16_t part = parts[g][next++];
        if (depth[part] == -2) return fail("a composite glyph contains itself");
        if (depth[part] == -1) {
          if (parts[part].empty()) {
            depth[part] = 0;
          } else {
            if (stack.size() >= kMaxCompositeDepth) return fail("composite glyphs nest too deep");
            depth[part] = -2;
            stack.push_back({part, 0});
          }
        }
        continue;
      }
      int d = 0;
      // All parts are known here. A simple glyph has depth 0, and one built of simple glyphs has
      // depth 1.
      for (uint16_t part : parts[g]) d = std::max(d, depth[part] + 1);
      // The stack test misses glyphs measured earlier: a new glyph using one of depth 8 would
      // reach 9.
      if (d > kMaxCompositeDepth) return fail("composite glyphs nest too deep");
      depth[g] = d;
      stack.pop_back();
    }
  }

  // The character maps the rasteriser may pick (Unicode ones).
  const uint16_t maps = b.U16(cmap.offset + 2);
  if (4 + 8ull * maps > cmap.length) return fail("the character map directory is cut short");
  bool unicode = false;
  for (uint16_t i = 0; i < maps; ++i) {
    const uint64_t record = cmap.offset + 4 + 8ull * i;
    const uint16_t platform = b.U16(record), encoding = b.U16(record + 2);
    const bool used = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!used) continue;
    unicode = true;
    const uint64_t offset = b.U32(record + 4);
    std::string why;
    if (offset >= cmap.length || !CheckCmapSubtable(b, cmap, cmap.offset + offset, why)) {
      // An empty reason means that the offset itself lay outside the table.
      error = "not a usable TrueType font: " + (why.empty() ? std::string("a character map lies outside") : why);
      return false;
    }
  }
  if (!unicode) return fail("no Unicode character map");
  return true;
}
