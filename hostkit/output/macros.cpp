// Macro expansion. Each token is replaced over the result of the one before, so a value that an
// earlier token inserted is searched by the later ones (a board name holding @DATE@ gets the
// date), but never again by its own token.
#include "hostkit/output/macros.h"

#include <cstdint>

#include "hostkit/call.h"
#include "hostkit/machine.h"
#include "hostkit/util/strings.h"

namespace hostkit {

void ExpandMacros(std::string& text) {
  if (text.find('@') == std::string::npos) return;
  const auto& call = CurrentCall();
  util::ReplaceAll(text, "@SYSOPNAME@", call.caller.sysop_name);
  util::ReplaceAll(text, "@BBSNAME@", call.caller.board_name);
  util::ReplaceAll(text, "@NAME@", call.caller.user_name);
  // The clock is asked only for a line that has its token.
  if (text.find("@DATE@") != std::string::npos) util::ReplaceAll(text, "@DATE@", SystemDateText());
  if (text.find("@TIME@") != std::string::npos)
    util::ReplaceAll(text, "@TIME@", SystemTimeText().substr(0, 5));

  int16_t found = 0;
  int16_t error = 0;
  // Re-casing covers the whole line, inserted values and colour codes included; lower-casing
  // first means a later @UCASE@ no longer matches and stays as "@ucase@".
  util::ReplaceAll(text, "@LCASE@", "", found, error);
  if (found != 0) text = util::LowerCase(text);
  util::ReplaceAll(text, "@UCASE@", "", found, error);
  if (found != 0) text = util::UpperCase(text);
}

}  // namespace hostkit
