// Settings of the host application offered like device variables: refresh timers, refresh on
// connect, interface version. Local (class 12), so no command reads or writes them.
#pragma once

#include <iterator>

#include "model/defs.hpp"

namespace qvsmrw {

// Values are seconds.
inline constexpr EntryDef kQvsDynAvailTimeEntries[] = {
    Local(0, "No Refresh|de|keine Aktualisierung"),
    Local(5, "after 5 sec|de|nach 5 Sek."),
    Local(10, "after 10 sec|de|nach 10 Sek."),
    Local(20, "after 20 sec|de|nach 20 Sek."),
    Local(30, "after 30 sec|de|nach 30 Sek."),
    Local(60, "after 60 sec|de|nach 60 Sek."),
};

// Values are seconds; they exceed one byte, hence size 2 below.
inline constexpr EntryDef kQvsStaticAvailTimeEntries[] = {
    Local(0, "No Refresh|de|keine Aktualisierung"),
    Local(120, "after 2 min|de|nach 2 Min."),
    Local(300, "after 5 min|de|nach 5 Min."),
    Local(600, "after 10 min|de|nach 10 Min."),
    Local(1200, "after 20 min|de|nach 20 Min."),
    Local(1800, "after 30 min|de|nach 30 Min."),
    Local(3600, "after 60 min|de|nach 60 Min."),
};

// 1 before 0, and the trailing blank of "keine Aktualisierung " is the original text.
inline constexpr EntryDef kQvsRefreshOnConnectEntries[] = {
    Local(1, "Refresh Data Set|de|Datensatz Aktualisieren"),
    Local(0, "No Refresh|de|keine Aktualisierung "),
};

inline constexpr EntryDef kQvsInterfaceVersionEntries[] = {
    Local(252, "unknown"),
    Local(0, "Framewick IDL"),
    Local(1, "FDT 1.2"),
};

inline constexpr VariableDef kFrameVariables[] = {
    {.name = "__QVS__DynAvailTime",
     .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
     .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung dynamischer "
             "Parameter",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 60,
     .entries = kQvsDynAvailTimeEntries,
     .classes = {kLocalClass},
     .handling = HandlingKind::None},
    {.name = "__QVS__StaticAvailTime",
     .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
     .help = "timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung statischer "
             "Parameter",
     .type = TypeCode::Enumerated,
     .size = 2,
     .limit = 3600,
     .entries = kQvsStaticAvailTimeEntries,
     .classes = {kLocalClass},
     .handling = HandlingKind::None},
    // Three English lines, then the German piece with three lines; the third line carries "|de|".
    {.name = "__QVS__RefreshOnConnect",
     .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
     .help = "Sets the behavior for the connect.\r\n"
             "If refresh is switched off, data that was loaded from the device in a previous session is not loaded "
             "from the device again. Update of the data is then dependend only from the refresh intervalls.\r\n"
             "If refresh is switched on, all data will be loaded from the device.|de|Legt das Verhalten während "
             "eines Verbindungsaufbaus fest.\r\n"
             "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter verwendet. Die "
             "Aktualiserung der Daten ist dann abhängig von der Einstellung der Aktualisierungsintervalle.\r\n"
             "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 1,
     .entries = kQvsRefreshOnConnectEntries,
     .classes = {kLocalClass},
     .handling = HandlingKind::None},
    // No help at all: the host keeps its own.
    {.name = "__QVS__InterfaceVersion",
     .label = "Interface Version",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 252,
     .entries = kQvsInterfaceVersionEntries,
     .classes = {kLocalClass},
     .handling = HandlingKind::None},
};

}  // namespace qvsmrw
