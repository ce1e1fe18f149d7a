// The ADIF reader on a table of small logs: what records come out, and what
// is reported about the rest.

#include "tools/adif_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velkaro::adif {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One record ReadAdif should give: the number it reports and its fields in order, as name/value
// pairs. Field types are not compared here. The number counts records in the input, so a skipped
// record keeps its place: in the case with the length "x4", the only record that comes out is
// number 2.
struct Expected {
  int number;
  Fields fields;
};

// A diagnostic the reader should report, matched in order. Record 0 with an empty field, as for a
// missing <EOH>, marks a note about the whole file rather than one record. skipped is true where
// the record was dropped, and text only has to occur somewhere in the message.
struct ExpectedDiagnostic {
  int record;
  std::string field;
  bool skipped;
  std::string text;  // a part of the message
};

struct Case {
  const char* name;
  std::string input;
  std::vector<Expected> records;
  std::vector<ExpectedDiagnostic> diagnostics;
};

// The table is built once, on the first call, in a function-local static. In "a length given in
// characters takes that many bytes", the length 6 takes six bytes, which are the first three
// two-byte letters, and reading goes on at the next tag. In "a value holding tag text", the 11
// bytes "<EOR> a > b" are a value, not an end of record.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"upper-case tags, no header",
       "<CALL:4>R3AB<QSO_DATE:8>20250525<EOR>",
       {{1, {{"CALL", "R3AB"}, {"QSO_DATE", "20250525"}}}},
       {}},
      {"lower- and mixed-case tags",
       "<call:4>R3AB <Qso_Date:8>20250525 <eOr>",
       {{1, {{"CALL", "R3AB"}, {"QSO_DATE", "20250525"}}}},
       {}},
      {"header with text",
       "Log of R3AB\n<ADIF_VER:5>3.1.4\n<PROGRAMID:4>Test\n<EOH>\n<CALL:4>R3CD<EOR>\n",
       {{1, {{"CALL", "R3CD"}}}},
       {}},
      {"header text holding a '<' that opens no tag",
       "Made by <me> & a < b\n<eoh><CALL:4>R3CD<EOR>",
       {{1, {{"CALL", "R3CD"}}}},
       {}},
      {"header of tags only, without leading text",
       "<ADIF_VER:5>3.1.4<EOH><CALL:4>R3CD<EOR>",
       {{1, {{"CALL", "R3CD"}}}},
       {}},
      {"header tags whose length cannot be read are passed over",
       "Exported by X <PROGRAMVERSION:1.2>xx <X:99>\n<EOH>\n<CALL:4>R3CD<EOR><CALL:4>R3EF<EOR>",
       {{1, {{"CALL", "R3CD"}}}, {2, {{"CALL", "R3EF"}}}},
       {}},
      {"a repeated field keeps its first value",
       "<CALL:4>R3AB<call:4>R3XX<EOR><CALL:4>R3CD<EOR>",
       {{1, {{"CALL", "R3AB"}}}, {2, {{"CALL", "R3CD"}}}},
       {{1, "CALL", false, "repeated"}}},
      {"missing EOH: records read from the first tag",
       "Log of R3AB\n<CALL:4>R3CD<EOR><CALL:4>R3EF<EOR>",
       {{1, {{"CALL", "R3CD"}}}, {2, {{"CALL", "R3EF"}}}},
       {{0, "", false, "no <EOH>"}}},
      {"extra and application fields are kept",
       "<APP_ZELVO_X:2>ab<CALL:4>R3AB<GRIDSQUARE:4>KO85<EOR>",
       {{1, {{"APP_ZELVO_X", "ab"}, {"CALL", "R3AB"}, {"GRIDSQUARE", "KO85"}}}},
       {}},
      {"typed fields",
       "<FREQ:5:N>7.012<QSO_DATE:8:d>20250525<EOR>",
       {{1, {{"FREQ", "7.012"}, {"QSO_DATE", "20250525"}}}},
       {}},
      {"length counts the bytes of multibyte UTF-8",
       "<NAME:12>\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB3\xD0\xB5\xD0\xB9<CALL:4>R3AB<EOR>",
       {{1,
         {{"NAME", "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB3\xD0\xB5\xD0\xB9"},
          {"CALL", "R3AB"}}}},
       {}},
      {"a length given in characters takes that many bytes",
       "<NAME:6>\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB3\xD0\xB5\xD0\xB9<CALL:4>R3AB<EOR>",
       {{1, {{"NAME", "\xD0\xA1\xD0\xB5\xD1\x80"}, {"CALL", "R3AB"}}}},
       {}},
      {"a value holding tag text is taken by its length",
       "<COMMENT:11><EOR> a > b<CALL:4>R3AB<EOR>",
       {{1, {{"COMMENT", "<EOR> a > b"}, {"CALL", "R3AB"}}}},
       {}},
      {"zero length gives an empty value",
       "<SRX_STRING:0><CALL:4>R3AB<EOR>",
       {{1, {{"SRX_STRING", ""}, {"CALL", "R3AB"}}}},
       {}},
      {"SSB with SUBMODE USB",
       "<CALL:4>R3AB<MODE:3>SSB<SUBMODE:3>USB<EOR>",
       {{1, {{"CALL", "R3AB"}, {"MODE", "SSB"}, {"SUBMODE", "USB"}}}},
       {}},
      {"CR LF and blanks between fields",
       "x<EOH>\r\n<CALL:4>R3AB\r\n  <MODE:2>CW\r\n<EOR>\r\n",
       {{1, {{"CALL", "R3AB"}, {"MODE", "CW"}}}},
       {}},
      {"a repeated field keeps its first value",
       "<CALL:4>R3AB<CALL:4>R3CD<EOR>",
       {{1, {{"CALL", "R3AB"}}}},
       {{1, "CALL", false, "repeated"}}},
      {"a tag without a length is ignored",
       "<CALL:4>R3AB<EOR><APP_LOTW_EOF>",
       {{1, {{"CALL", "R3AB"}}}},
       {{2, "APP_LOTW_EOF", false, "without a length"}}},
      {"truncated file: the last record has no EOR",
       "<CALL:4>R3AB<EOR><CALL:4>R3CD<MODE:2>CW",
       {{1, {{"CALL", "R3AB"}}}},
       {{2, "", true, "no <EOR>"}}},
      {"truncated file: the data ends inside a tag",
       "<CALL:4>R3AB<EOR><CALL:4>R3CD<MOD",
       {{1, {{"CALL", "R3AB"}}}},
       {{2, "", true, "inside a tag"}}},
      {"a length running past the end",
       "<CALL:4>R3AB<EOR><CALL:4>R3CD<NAME:40>Ivan<EOR>",
       {{1, {{"CALL", "R3AB"}}}},
       {{2, "NAME", true, "runs past the end"}}},
      {"a huge length runs past the end",
       "<CALL:99999999999999>R3AB<EOR>",
       {},
       {{1, "CALL", true, "runs past the end"}}},
      {"a length that is no number skips its record only",
       "<CALL:x4>R3AB<EOR><CALL:4>R3CD<EOR>",
       {{2, {{"CALL", "R3CD"}}}},
       {{1, "CALL", true, "not a number"}}},
      {"a tag with three colons skips its record",
       "<CALL:4:S:X>R3AB<EOR><CALL:4>R3CD<EOR>",
       {{2, {{"CALL", "R3CD"}}}},
       {{1, "CALL", true, "colons"}}},
      {"an empty record is passed on",
       "<EOR><CALL:4>R3AB<EOR>",
       {{1, {}}, {2, {{"CALL", "R3AB"}}}},
       {}},
      {"empty input", "", {}, {}},
      {"header only", "Log\n<ADIF_VER:5>3.1.4<EOH>\n", {}, {}},
  };
  return cases;
}

// A failed ASSERT_EQ on a count ends the whole test, not just the case. That keeps the indexing
// below inside both vectors, but no later case is tried after such a failure.
TEST(AdifReaderTest, TableOfLogs) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const ReadResult result = ReadAdif(c.input);
    ASSERT_EQ(result.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      const Record& got = result.records[i];
      EXPECT_EQ(got.number, c.records[i].number);
      Fields fields;
      // Fields are reduced to name/value pairs, so one vector comparison checks names, values and
      // their order.
      for (const Field& f : got.fields) fields.emplace_back(f.name, f.value);
      EXPECT_EQ(fields, c.records[i].fields);
    }
    ASSERT_EQ(result.diagnostics.size(), c.diagnostics.size());
    for (size_t i = 0; i < c.diagnostics.size(); ++i) {
      const Diagnostic& got = result.diagnostics[i];
      const ExpectedDiagnostic& want = c.diagnostics[i];
      EXPECT_EQ(got.record, want.record);
      EXPECT_EQ(got.field, want.field);
      EXPECT_EQ(got.skipped, want.skipped);
      // A substring match, with the whole message printed when it fails.
      EXPECT_NE(got.message.find(want.text), std::string::npos) << got.message;
    }
  }
}

// The indicator "n" after the length is reported as "N"; the table above compares no types.
TEST(AdifReaderTest, TypeIndicatorIsKeptInUpperCase) {
  const ReadResult result = ReadAdif("<FREQ:5:n>7.012<EOR>");
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].fields[0].type, "N");
}

// Find gives a pointer to the value of the named field, or nullptr when the record has none. The
// ASSERT keeps the dereference from running on nullptr.
TEST(AdifReaderTest, FindGivesTheFirstFieldOfAName) {
  const ReadResult result = ReadAdif("<CALL:4>R3AB<STX:3>001<EOR>");
  ASSERT_EQ(result.records.size(), 1u);
  ASSERT_NE(result.records[0].Find("STX"), nullptr);
  EXPECT_EQ(*result.records[0].Find("STX"), "001");
  EXPECT_EQ(result.records[0].Find("SRX"), nullptr);
}

// Every prefix of a log reads without fault, and keeps exactly the records
// whose <EOR> it holds.
TEST(AdifReaderTest, EveryTruncationKeepsTheCompleteRecords) {
  // first_end is the offset just past the first "<EOR>", 5 being its length. Here "Log\n<EOH>\n"
  // is 10 bytes and the CALL and NAME fields are 12 bytes each, so the first <EOR> starts at 34
  // and first_end is 39.
  const std::string log =
      "Log\n<EOH>\n<CALL:4>R3AB<NAME:4>Ivan<EOR>\n<CALL:4>R3CD<FREQ:5:N>7.012<EOR>\n";
  const size_t first_end = log.find("<EOR>") + 5;
  const size_t second_end = log.rfind("<EOR>") + 5;
  // n runs from 0, the empty input, through the full length, so each cut is read once: inside a
  // tag, inside a value, or just after an <EOR>.
  for (size_t n = 0; n <= log.size(); ++n) {
    SCOPED_TRACE(n);
    const ReadResult result = ReadAdif(std::string_view(log).substr(0, n));
    // A record counts only when its whole <EOR> lies in the prefix: n = 38 cuts its last byte and
    // gives 0, while n = 39 gives 1.
    const size_t complete = n >= second_end ? 2 : n >= first_end ? 1 : 0;
    EXPECT_EQ(result.records.size(), complete);
  }
}

}  // namespace
}  // namespace velkaro::adif
