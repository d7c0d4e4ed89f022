// Checks of the files a command names, made before the port is opened; a refusal is
// Refused with one line naming the file.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/cli_options.h"
#include "settings/catalogue.h"
#include "settings/settings_file.h"

namespace qm03cli {

// settings diff and apply: the file, read as a settings file. Apply also refuses a file
// with values no converter can take; diff leaves them in `refused` to report.
std::variant<qm03::SettingsFileContent, Outcome> checkSettingsFile(Command command, const std::string& path);

// flash: a readable file named *.hex (the window's rule) that holds Intel HEX the
// converter can take, so a truncated copy is never flashed.
std::optional<Outcome> checkFirmwareFile(const std::string& path);

// publish: the first line of --mqtt-password-file (nothing without one), after checking
// that --mqtt-tls-ca exists.
std::variant<std::optional<std::string>, Outcome> checkPublishFiles(const Options& options);

// monitor, record and publish: ports that lead to one device (a by-id link and the
// device itself) would be opened twice and logged twice. Ports that do not exist yet are
// not compared.
std::optional<Outcome> checkDistinctPorts(const Options& options);

// --catalogue: a text file with at least one row of a setting's address.
std::variant<qm03::Catalogue, Outcome> checkCatalogueFile(Command command, const std::string& path);

}  // namespace qm03cli
