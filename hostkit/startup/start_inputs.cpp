// The environment variables that start-up reads, and the number rule of its inputs.
#include "hostkit/startup/start_inputs.h"

#include <cstdlib>
#include <limits>

#include "hostkit/failure.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kErrOverflow = 6;
constexpr int32_t kLocFossilVariable = 60910;
constexpr int32_t kLocPortVariable = 60911;
constexpr int32_t kLocIrqVariable = 60912;

// Rounds into the range of T; a value outside it fails, as a too large number did on the old
// machine rather than turning into another port or node.
template <typename T>
T RoundInto(std::string_view text, int32_t location) {
  const double value = util::LeadingNumber(text);
  if (!(value > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
    throw DoorFailure{kErrOverflow, location};
  const int64_t rounded = util::RoundHalfEven(value);
  if (rounded < std::numeric_limits<T>::min() || rounded > std::numeric_limits<T>::max())
    throw DoorFailure{kErrOverflow, location};
  return static_cast<T>(rounded);
}

// The variable's value, or nothing when it is not set.
const char* Variable(const char* name) {
  return std::getenv(name);
}

// A number variable into its field; a value the field cannot hold names the variable.
template <typename Read>
auto NumberVariable(const char* name, const char* value, Read read) {
  try {
    return read(value);
  } catch (DoorFailure& failure) {
    failure.detail = std::string("Environment variable: ") + name + "=" + value;
    throw;
  }
}

}  // namespace

int16_t StartNumber16(std::string_view text, int32_t location) {
  return RoundInto<int16_t>(text, location);
}

int32_t StartNumber32(std::string_view text, int32_t location) {
  return RoundInto<int32_t>(text, location);
}

// The environment's part of the configuration, read before the command line, which may
// override it.
void ReadEnvironment(StartInputs& inputs, Call& call) {
  if (const char* node = Variable("NODE")) inputs.NodeEnv = node;
  if (const char* drive = Variable("DRIVE")) inputs.DriveEnv = drive;
  if (const char* directory = Variable("DIRECTORY")) inputs.DirectoryEnv = directory;
  if (const char* fossil = Variable("FOSSIL"))
    call.dos.use_fossil = NumberVariable(
        "FOSSIL", fossil, [](const char* v) { return StartNumber16(v, kLocFossilVariable); });
  if (const char* port = Variable("PORT"))
    call.settings.com_port = NumberVariable(
        "PORT", port, [](const char* v) { return StartNumber16(v, kLocPortVariable); });
  if (const char* irq = Variable("IRQ"))
    call.dos.com_irq =
        NumberVariable("IRQ", irq, [](const char* v) { return StartNumber16(v, kLocIrqVariable); });
  // Any other value than 0 asks for the FOSSIL driver.
  if (call.dos.use_fossil != 0) call.dos.use_fossil = 1;
}

// The sysop's placeholders in a configured path.
std::string ReplacePathPlaceholders(std::string path, const StartInputs& inputs) {
  util::ReplaceAll(path, "%NODE%", inputs.NodeEnv);
  util::ReplaceAll(path, "%DRIVE%", inputs.DriveEnv);
  util::ReplaceAll(path, "%DIRECTORY%", inputs.DirectoryEnv);
  return path;
}

}  // namespace hostkit
