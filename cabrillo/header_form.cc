#include "cabrillo/header_form.h"

#include <iterator>

#include "base/text_rules.h"
#include "base/texts.h"
#include "cabrillo/cabrillo_writer.h"

namespace velkaro {
namespace {

// How a header field meets the settings file.
enum class Stored {
  kNever,      // neither read nor written
  kReadOnly,   // read at the start, never written back
  kWriteOnly,  // starts from a fixed value, written back on OK
  kReadWrite,  // read at the start, written back on OK
};

// One field of the header: its settings key, its place in the session and
// its control on the form.
struct HeaderField {
  const char* key;
  std::string ContestSession::*field;
  std::string HeaderFormFields::*control;
  Stored stored;
};

// In the order in which OK writes the keys: a new settings file lists them so.
constexpr HeaderField kHeaderFields[] = {
    {"Band", &ContestSession::categoryBand, &HeaderFormFields::category_band,
     Stored::kWriteOnly},
    {"Power", &ContestSession::categoryMode, &HeaderFormFields::category_mode,
     Stored::kWriteOnly},
    {"Operators", &ContestSession::operators, &HeaderFormFields::operators,
     Stored::kReadWrite},
    {"Name", &ContestSession::name, &HeaderFormFields::name, Stored::kReadWrite},
    {"Address", &ContestSession::address, &HeaderFormFields::address, Stored::kReadWrite},
    {"Address-City", &ContestSession::city, &HeaderFormFields::city, Stored::kReadWrite},
    {"Address-PostalCode", &ContestSession::postalCode, &HeaderFormFields::postal_code,
     Stored::kReadWrite},
    {"Address-Country", &ContestSession::country, &HeaderFormFields::country,
     Stored::kReadWrite},
    {"Category", &ContestSession::categoryOperator, &HeaderFormFields::category_operator,
     Stored::kWriteOnly},
    {"Contest", &ContestSession::contest, &HeaderFormFields::contest, Stored::kWriteOnly},
    {"Email", &ContestSession::email, &HeaderFormFields::email, Stored::kReadWrite},
    {"Club", &ContestSession::club, &HeaderFormFields::club, Stored::kReadWrite},
    {"SoapBox", &ContestSession::soapbox, &HeaderFormFields::soapbox, Stored::kReadWrite},
    {"Loc", &ContestSession::location, &HeaderFormFields::location, Stored::kReadWrite},
    // Shown on the form, never taken back from it.
    {"Claimed", &ContestSession::claimed, &HeaderFormFields::claimed, Stored::kReadOnly},
    {nullptr, &ContestSession::callsign, &HeaderFormFields::callsign, Stored::kNever},
    {nullptr, &ContestSession::categoryTransmitter,
     &HeaderFormFields::category_transmitter, Stored::kNever},
};
static_assert(std::size(kHeaderFields) == 17, "one entry per control of the form");

bool IsSoapbox(const HeaderField& entry) {
  return entry.field == &ContestSession::soapbox;
}
bool IsClaimed(const HeaderField& entry) {
  return entry.field == &ContestSession::claimed;
}
bool IsRead(const HeaderField& entry) {
  return entry.stored == Stored::kReadOnly || entry.stored == Stored::kReadWrite;
}
bool IsWritten(const HeaderField& entry) {
  return entry.stored == Stored::kWriteOnly || entry.stored == Stored::kReadWrite;
}

}  // namespace

std::string SoapboxFileForm(const std::string& encoded) {
  return ReplaceAll(ReplaceAll(encoded, "<CR>", "\r\nSOAPBOX: "), "<LF>", "");
}

int RunHeaderForm(ContestSession& live, const Settings& settings, Platform& platform,
                  const std::string& own_call, const OleDate& start, const OleDate& end) {
  // Prepared aside and put in place at the end, so that a failure half-way
  // (memory running out) leaves the session as it was.
  ContestSession session = live;

  session.callsign = own_call;
  session.startTime = start;
  session.endTime = end;
  session.fileStem = MakeFileStem(own_call);

  // The values every form starts from; the settings give the others.
  session.contest = texts::kContestName;
  session.categoryOperator = "SINGLE-OP";
  session.categoryBand = "40M";
  session.categoryTransmitter = "ONE";
  session.categoryMode = "MIXED";
  for (const HeaderField& entry : kHeaderFields) {
    if (!IsRead(entry)) continue;
    const std::string stored = settings.Read(
        entry.key, entry.field == &ContestSession::operators ? own_call : "");
    session.*entry.field = IsSoapbox(entry) ? DecodeLineBreaks(stored) : stored;
  }

  HeaderFormFields fields;
  for (const HeaderField& entry : kHeaderFields) {
    fields.*entry.control = session.*entry.field;
  }
  FormResult result = FormResult::kFailed;
  try {
    result = platform.ShowHeaderForm(&fields);
  } catch (...) {
    result = FormResult::kFailed;  // a form that cannot be shown counts as cancelled
  }

  if (result != FormResult::kOk) {
    session.soapbox = SoapboxFileForm(EncodeLineBreaks(session.soapbox));
    live = std::move(session);
    return 0;
  }

  for (const HeaderField& entry : kHeaderFields) {
    if (!IsClaimed(entry)) session.*entry.field = fields.*entry.control;
  }
  const std::string encoded_soapbox = EncodeLineBreaks(session.soapbox);
  for (const HeaderField& entry : kHeaderFields) {
    if (!IsWritten(entry)) continue;
    settings.Write(entry.key, IsSoapbox(entry) ? encoded_soapbox : session.*entry.field);
  }
  session.soapbox = SoapboxFileForm(encoded_soapbox);
  session.CabrilloLines.Clear();
  live = std::move(session);
  return 1;
}

}  // namespace velkaro
