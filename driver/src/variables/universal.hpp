// The HART universal and common-practice variables: identity, user texts, protocol settings,
// reply status bytes and the primary-variable range values. Order is the catalog order.
#pragma once

#include <iterator>

#include "model/defs.hpp"

namespace qvsmrw {

// ---- entry lists ----------------------------------------------------------------------------

inline constexpr EntryDef kResponseCodeEntries[] = {
    Local(0, "Success|fr|Succès|de|Erfolg|kt|seikou"),
};

// Only the five error bits get an entry; 0x01, 0x04 and 0x80 have none.
inline constexpr EntryDef kCommStatusEntries[] = {
    Bit(0x02, "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-", {kHardwareStatus, kCorrectableStatus, kNoStatus}),
    Bit(0x08, "Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler", {kHardwareStatus, kCorrectableStatus, kNoStatus}),
    Bit(0x10, "Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-", {kHardwareStatus, kCorrectableStatus, kNoStatus}),
    Bit(0x20, "Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-", {kHardwareStatus, kCorrectableStatus, kNoStatus}),
    Bit(0x40, "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl", {kHardwareStatus, kCorrectableStatus, kNoStatus}),
};

// Output classes: kind 0 for a process outside the operating limits, kind 2 for the analog
// output; flag 0 = fixed mode, flag 1 = outside limits or saturated.
inline constexpr EntryDef kDeviceStatusEntries[] = {
    Bit(0x01,
        "Process applied to the primary variable is outside the operating limits of the field device"
        "|fr|Variable primaire hors limites"
        "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
        "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
        kNoStatusCodes, OutputClassDef{.kind = 0, .bad = true}),
    Bit(0x02,
        "Process applied to the non-primary variable is outside the operating limits of the field device"
        "|fr|Variable non primaire hors lim."
        "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
        "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
        kNoStatusCodes, OutputClassDef{.kind = 0, .bad = true}),
    Bit(0x04,
        "Analog output 1 and its digital representation are outside the operating range limits, and not "
        "responding to input"
        "|fr|Var prim & sortie analog 1 sat"
        "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
        "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, "
        "nyuuryokuni outousimasenn",
        kNoStatusCodes, OutputClassDef{.kind = 2, .bad = true}),
    Bit(0x08,
        "Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes"
        "|fr|Var prim & sortie analog 1 const"
        "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
        "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo "
        "outousimasenn",
        kNoStatusCodes, OutputClassDef{.kind = 2, .fixed = true}),
    Bit(0x10,
        "Field device has more status available"
        "|fr|Il y a d'autres infos d'état"
        "|de|Feldgerät hat mehr Statusinformationen"
        "|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
        {kMoreStatus, kNoStatus, kNoStatus}),
    Bit(0x20,
        "A reset or self test of the field device has occurred, or power has been removed and reapplied"
        "|fr|Démarrage initial"
        "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
        "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai",
        {kMiscStatus, kNoStatus, kNoStatus}),
    Bit(0x40,
        "A modification has been made to the configuration of the field device"
        "|fr|La configuration a changé"
        "|de|Feldgerät Konfiguration wurde verändert",
        {kMiscStatus, kIgnoreInTemporaryMasterStatus, kNoStatus}),
    Bit(0x80,
        "Field device has malfunctioned due to a hardware error or failure"
        "|fr|Mauvais fonctionnement instr."
        "|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
        "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
        {kMoreStatus, kNoStatus, kNoStatus}),
};

// One locally defined entry, value 17, with a label split into pieces: the first piece has no tag
// and a |kt| piece follows. manufacturer_id gives its limit as 17, the same as this entry's value.
// Every enumerated variable here with its own entry list keeps that rule: the limit equals the
// largest entry value or bit mask. A second or replacement manufacturer code above 17 therefore
// needs the limit in manufacturer_id raised with it, or the new entry falls outside the range the
// variable declares.
inline constexpr EntryDef kManufacturerIdEntries[] = {
    Local(17, "Oskarlund|kt|.b.Oskarlund.e."),
};

// One local entry, value 6, whose text has a single untagged piece and no language pieces, so
// every language shows the same model text. device_type declares limit 6 to match this entry's
// value. Changing the model code means changing both this value and that limit together. As with
// the manufacturer list, the variable is size 1 with read handling, so any value stored here must
// fit in one byte.
inline constexpr EntryDef kDeviceTypeEntries[] = {
    Local(6, "KZT130"),
};

// Three entries for codes 0, 1 and 2, each pointing by code into the shared
// physical_signaling_codes table instead of carrying text of its own. physical_signaling_code sets
// its limit to 2, the highest code imported here. Adding code 3, for example, means appending
// Import("physical_signaling_codes", 3) after the existing rows, to keep ascending order, and
// raising that limit to 3. A code missing from the shared table cannot be listed here by value
// alone.
inline constexpr EntryDef kPhysicalSignalingCodeEntries[] = {
    Import("physical_signaling_codes", 0),
    Import("physical_signaling_codes", 1),
    Import("physical_signaling_codes", 2),
};

// Bit-flag entries drawn from the shared flag_assignment table by mask: 1, 2 and 4, each a single
// bit. device_flags is bit-enumerated with limit 4, the highest mask present, matching comm_status
// (limit 64, top bit 0x40) and device_status (limit 128, top bit 0x80). ImportBit is used instead
// of Import because the variable's byte is read as independent bits: a raw value of 5 means masks
// 1 and 4 together, not a seventh code.
inline constexpr EntryDef kDeviceFlagsEntries[] = {
    ImportBit("flag_assignment", 1),
    ImportBit("flag_assignment", 2),
    ImportBit("flag_assignment", 4),
};

// Six write-protect codes imported from the shared write_protect_code table: 0 and 1, then 250
// through 253. Codes 2 to 249 have no entry, so a device value in that gap has no text from this
// list. write_protect sets its limit to 253, the top of the list. The entries are laid out three
// per row but stay in ascending order, which every list in this catalog keeps. burst_mode_select
// uses the same set of codes from a different table.
inline constexpr EntryDef kWriteProtectEntries[] = {
    Import("write_protect_code", 0),   Import("write_protect_code", 1),   Import("write_protect_code", 250),
    Import("write_protect_code", 251), Import("write_protect_code", 252), Import("write_protect_code", 253),
};

// Every row of the manufacturer table, in ascending order.
inline constexpr EntryDef kPrivateLabelDistributorEntries[] = {
    ImportAll("company_identification_code"),
};

// Three burst options with local text, values 1, 2 and 3. There is no entry for 0, and
// burst_command_number's limit of 3 matches the last value. Each Local call here takes two
// strings: a short text first and a longer description second. Both strings use the same untagged
// English piece followed by |fr|, |de| and |kt| pieces. Adding an option means appending it with
// the next value and raising the limit, since the variable has write handling and the list defines
// what the host offers.
inline constexpr EntryDef kBurstCommandNumberEntries[] = {
    Local(1, "PV|fr|Variable principale|de|Hauptvariable|kt|.b.PV.e.",
          "Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu"),
    Local(2, "% range/current|fr|% échelle & courant|de|% Meßspanne/Strom|kt|% rennzi/dennryuu",
          "Percent of Range of the Primary Variable and Analog Output 1 Current"
          "|fr|Pourcentage d'étendue de mesure de la variable primaire et courant de la sortie analogique 1."
          "|de|Prozent der Meßspanne der Hauptvariablen und Strom Analogausgang 1"
          "|kt|itizihennsuuno rennzino pa-senntooyobi anarogusyuturyoku 1 dennryuu"),
    Local(3, "Process vars/crnt|fr|Var proc/courant|de|Proz.variab/Strom|kt|purosesu bariaburu/dennryuu",
          "All Dynamic Process Variables and Analog Output 1 Current"
          "|fr|Toutes les variables de procédé dynamiques et courant de la sortie analogique 1."
          "|de|Alle dynamischen Prozeßvariablen und Strom Analogausg. 1"
          "|kt|subeteno dainamiltuku purosesu bariaburuoyobi anarogusyuturyoku 1 dennryuu."),
};

// Burst mode codes imported from burst_mode_control_code: 0 and 1, then 250 to 253. This is the
// same shape as the write-protect list, with a gap from 2 to 249 and a limit of 253 on
// burst_mode_select. Unlike write_protect, that variable has write handling, so these six entries
// are what the host can choose from. A code outside the list has no entry here even though it lies
// under the limit.
inline constexpr EntryDef kBurstModeSelectEntries[] = {
    Import("burst_mode_control_code", 0),   Import("burst_mode_control_code", 1),
    Import("burst_mode_control_code", 250), Import("burst_mode_control_code", 251),
    Import("burst_mode_control_code", 252), Import("burst_mode_control_code", 253),
};

// Device-specific status bytes: every bit gets an entry, spare bits included, so the host
// shows a complete byte. The texts are fixed-width and keep their padding.
inline constexpr EntryDef kXmtrSpecificStatus0Entries[] = {
    Bit(0x01, "111: Error:RAM       |049111: Fehler:RAM     ", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x02, "112: Error:RAM       |049112: Fehler:RAM     ", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x04, "113: Error:EPROM     |049113: Fehler:EPROM   ", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x08, "114: Error:EEPROM    |049114: Fehler:EEPROM  ", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x10, "115: Hardware Error  |049115: Hardware Fehler", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x20, "106: Download Running|049106: Download aktiv ", {kHardwareStatus, kNoStatus, kNoStatus}),
    // The German piece reads 121 in the device's own text; passed as it is.
    Bit(0x40, "116: Download Error  |049121: Download Fehler", {kHardwareStatus, kNoStatus, kNoStatus}),
    SpareBit(0x80),
};

// Second device-specific byte: all eight bits have real entries and none is a spare, so this list
// needs no SpareBit. Unlike the first byte, these texts are not padded to a fixed width. Each text
// has a numeric prefix repeated after the |049 marker before the German piece. The first element
// of each class triple shows the kind of condition: data, mode at 0x08, hardware at 0x40. Only
// 0x80 fills all three slots, with process, state and correctable; the others leave kNoStatus in
// the second and third slots.
inline constexpr EntryDef kXmtrSpecificStatus1Entries[] = {
    Bit(0x01, "121: Current Output 1: Not Calibrated|049121: Stromausgang 1: nicht abgeglichen", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x02, "123: Not Used|049123: Nicht benutzt", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x04, "124: Z-Distance Not Calibrated|049124: Z-Distanz nicht abgeglichen", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x08, "613: Operating Mode Simulation Device Test|049613: Betriebsart Simulation Geraete_Test", {kModeStatus, kNoStatus, kNoStatus}),
    Bit(0x10, "501: Type Of Antenna Not Selected|049501: Antennentyp nicht gewaehlt", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x20, "602: Linearization Failure|049602: Linearisierung fehlerhaft", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x40, "231: Sensor Failed|049231: Ausfall Sensor", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x80, "641: Too Low Or No Echo|049641: Kein Echo", {kProcessStatus, kStateStatus, kCorrectableStatus}),
};

// Third device-specific byte: six real bits from 0x01 to 0x20, then SpareBit for 0x40 and 0x80, so
// the list still ends at mask 0x80 and matches the variable's limit of 128. The process-related
// bits 0x01, 0x04 and 0x10 carry the full process, state and correctable triple. The data and
// hardware bits use one class and kNoStatus in the other slots. If a spare bit comes into use,
// replace its SpareBit in place rather than appending, to keep the masks ascending.
inline constexpr EntryDef kXmtrSpecificStatus2Entries[] = {
    Bit(0x01, "651: Too Much Build-Up On Antenna|049651: Produktansatz auf der Antenne zu gross", {kProcessStatus, kStateStatus, kCorrectableStatus}),
    Bit(0x02, "511: Factory TDT Not Stored|049511: Werks-TDT nicht gespeichert", {kDataStatus, kNoStatus, kNoStatus}),
    Bit(0x04, "643: Level Within Safety Distance|049643: Fuellstand im Sicherheitsabstand", {kProcessStatus, kStateStatus, kCorrectableStatus}),
    Bit(0x08, "233: Check Electronics|049233: Elektronik pruefen", {kHardwareStatus, kNoStatus, kNoStatus}),
    Bit(0x10, "621: Device Test Service|049621: Geraete-Test Service", {kProcessStatus, kStateStatus, kCorrectableStatus}),
    Bit(0x20, "512: Ready For Recording TDT|049512: Bereit zur TDT-Aufnahme", {kDataStatus, kNoStatus, kNoStatus}),
    SpareBit(0x40),
    SpareBit(0x80),
};

// Fourth device-specific byte: only bit 0x01 is defined, as a mode condition. The seven remaining
// masks, 0x02 through 0x80, are listed as spares on one line. This keeps a complete byte of eight
// entries, and the last mask, 0x80, equals the limit of 128 on xmtr_specific_status_3. Removing
// the spares would leave the byte incomplete, which the comment on the first status byte rules out
// for these device-specific lists.
inline constexpr EntryDef kXmtrSpecificStatus3Entries[] = {
    Bit(0x01, "520: Calibration Mode For Transmission Measurement|049520: Kalibrationsmode fuer Transmissionsmessung",
        {kModeStatus, kNoStatus, kNoStatus}),
    SpareBit(0x02), SpareBit(0x04), SpareBit(0x08), SpareBit(0x10), SpareBit(0x20), SpareBit(0x40), SpareBit(0x80),
};

// Fifth device-specific byte: all eight masks are spares and none has text or status classes.
// xmtr_specific_status_4 still declares limit 128, read handling and the device, diagnostic and
// dynamic classes, so the host treats it like the other four status bytes. It shows eight spare
// bits instead of omitting the byte. Giving a bit meaning here means swapping its SpareBit for a
// Bit with text and a class triple, in mask order.
inline constexpr EntryDef kXmtrSpecificStatus4Entries[] = {
    SpareBit(0x01), SpareBit(0x02), SpareBit(0x04), SpareBit(0x08),
    SpareBit(0x10), SpareBit(0x20), SpareBit(0x40), SpareBit(0x80),
};

// A single transfer-function entry, code 0, imported from the shared transfer_function_code table.
// output_transfer_function declares limit 0, so this one code is the whole range, like
// response_code with its single local value 0. Unlike most entries above, that variable has a
// label but no help text. Allowing a second transfer function would need both a new Import row
// here and a higher limit on the variable.
inline constexpr EntryDef kOutputTransferFunctionEntries[] = {
    Import("transfer_function_code", 0),
};

// ---- variables ------------------------------------------------------------------------------

inline constexpr VariableDef kUniversalVariables[] = {
    {.name = "response_code",
     .help = "Command Specific Response Code- Data that is returned in the Field Device response, that indicates "
             "the relative success of the Command sent in the Host request. This information may relate to the "
             "Data of the Host request or to the command itself."
             "|fr|Code de réponse spécifique à la commande- Données renvoyées dans la réponse de l'appareil de "
             "terrain, qui indiquent le succès relatif de la commande envoyée dans la requête de l'hôte. Cette "
             "information peut concerner les données de la requête de l'hôte ou la commande elle-même."
             "|de|Befehlsspezifischer Antwortcode- Daten, die in der Antwort des Feldgeräts zurückgegeben werden "
             "und den relativen Erfolg des in der Anfrage des Hosts gesendeten Befehls anzeigen. Diese Information "
             "kann sich auf die Daten der Anfrage des Hosts oder auf den Befehl selbst beziehen.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 0,
     .entries = kResponseCodeEntries,
     .classes = {kLocalClass, kDiagnosticClass},
     .handling = HandlingKind::None},
    {.name = "comm_status",
     .help = "Communications Error Summary- The Field Device has detected the following error condition while "
             "attempting to receive the Host request. Therefore the Command was not accepted, and the Host request "
             "caused no change to occur in the Field Device."
             "|fr|Résumé des erreurs de communication- L'appareil de terrain a détecté la condition d'erreur "
             "suivante en tentant de recevoir la requête de l'hôte. La commande n'a donc pas été acceptée, et la "
             "requête de l'hôte n'a entraîné aucune modification dans l'appareil de terrain."
             "|de|Zusammenfassung der Kommunikationsfehler- Das Feldgerät hat beim Versuch, die Anfrage des Hosts "
             "zu empfangen, den folgenden Fehlerzustand erkannt. Der Befehl wurde daher nicht angenommen, und die "
             "Anfrage des Hosts hat im Feldgerät keine Änderung bewirkt."
             "|kt|tuusinnera-gaiyou- fwi-rudodebaisuha hosutono rikuesutowo zyusinnsiyoutosita saini, tugino "
             "era-zyoutaiwo kennsyutusimasita. sonotame komanndoha uketukerarezu, hosutono rikuesutoniyoltute "
             "fwi-rudodebaisuni hennkouha syouzimasenndesita.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 64,
     .entries = kCommStatusEntries,
     .classes = {kHartClass, kDynamicClass, kDiagnosticClass},
     .handling = HandlingKind::None},
    {.name = "device_status",
     .label = "Device status|de|Gerätestatus",
     .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field "
             "Device relating to: its hardware / the validity of a variable / its operating status / an internal "
             "process."
             "|fr|État de l'appareil de terrain- Données indiquant que l'appareil de terrain a détecté en lui-même "
             "une ou plusieurs conditions relatives à : son matériel / la validité d'une variable / son état de "
             "fonctionnement / un processus interne."
             "|de|Feldgerätestatus- Daten, die anzeigen, dass das Feldgerät in sich einen oder mehrere Zustände "
             "erkannt hat, die sich beziehen auf: seine Hardware / die Gültigkeit einer Variablen / seinen "
             "Betriebszustand / einen internen Prozess."
             "|kt|fwi-rudodebaisu sute-tasu- fwi-rudodebaisuga naibude tugini kannsuru zyoutaiwo "
             "kennsyutusitakotowo simesu de-ta: ha-dowhea / hennsuuno yuukousei / dousazyoutai / naibu purosesu.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kDeviceStatusEntries,
     .classes = {kHartClass, kDynamicClass, kDiagnosticClass},
     .handling = HandlingKind::Read},
    {.name = "manufacturer_id",
     .label = "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
     .help = "Manufacturer Identification Code- References a specific manufacturer, which is usually a company "
             "name, that is responsible for the manufacture of this Field Device."
             "|fr|Code d'identification du fabricant- Désigne un fabricant donné, en général un nom de société, "
             "responsable de la fabrication de cet appareil de terrain."
             "|de|Herstelleridentifikationscode- Verweist auf einen bestimmten Hersteller, in der Regel einen "
             "Firmennamen, der für die Herstellung dieses Feldgeräts verantwortlich ist."
             "|kt|me-ka- sikibetuko-do- kono fwi-rudodebaisuno seizouni sekininnwo motu tokuteino me-ka-wo "
             "simesimasu. tuuzyouha kaisyamei desu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 17,
     .entries = kManufacturerIdEntries,
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "device_type",
     .label = "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
     .help = "Model- References the type of Field Device, usually an advertised model number, that is unique to a "
             "single manufacturer."
             "|fr|Modèle- Désigne le type d'appareil de terrain, en général un numéro de modèle commercial, propre "
             "à un seul fabricant."
             "|de|Modell- Verweist auf den Typ des Feldgeräts, in der Regel eine veröffentlichte Modellnummer, die "
             "innerhalb eines einzelnen Herstellers eindeutig ist."
             "|kt|moderu- fwi-rudodebaisuno taipuwo simesimasu. tuuzyouha koukaisareteiru moderubanngoude, "
             "hitotuno me-ka-no nakade yuiitu desu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 6,
     .entries = kDeviceTypeEntries,
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "request_preambles",
     .label = "Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu",
     .help = "Number of Request Preambles- Number of Preambles required from the Host request by the Field Device."
             "|fr|Nombre de préambules de requête- Nombre de préambules que l'appareil de terrain exige dans la "
             "requête de l'hôte."
             "|de|Anzahl der Anfrage-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Anfrage des Hosts "
             "benötigt."
             "|kt|rikuesuto puriannburusuu- fwi-rudodebaisuga hosutono rikuesutoni youkyuusuru puriannburuno kazu "
             "desu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = Int(2),
     .max = Int(20),
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "universal_revision",
     .label = "Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
     .help = "Universal Revision- Revision of the Universal Device Description, that the Field Device conforms to."
             "|fr|Révision universelle- Révision de la description d'appareil universelle à laquelle l'appareil de "
             "terrain est conforme."
             "|de|Universal-Revision- Revision der universellen Gerätebeschreibung, der das Feldgerät entspricht."
             "|kt|yuniba-saru rebizyonn- fwi-rudodebaisuga zyunnkyosuru yuniba-saru debaisu "
             "dhisukuripusyonnno rebizyonn desu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = Int(253),
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "transmitter_revision",
     .label = "Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
     .help = "Field Device Revision- Revision of the Field Device Specific Device Description, that the Field "
             "Device conforms to."
             "|fr|Révision de l'appareil de terrain- Révision de la description d'appareil spécifique à l'appareil "
             "de terrain à laquelle l'appareil de terrain est conforme."
             "|de|Feldgeräte-Revision- Revision der feldgerätespezifischen Gerätebeschreibung, der das Feldgerät "
             "entspricht."
             "|kt|fwi-rudodebaisu rebizyonn- fwi-rudodebaisuga zyunnkyosuru fwi-rudodebaisu koyuuno debaisu "
             "dhisukuripusyonnno rebizyonn desu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = Int(4),
     .max = Int(4),
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "software_revision",
     .label = "Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
     .help = "Field Device Software Revision- This revision corresponds to the software or firmware, that is "
             "embedded in the Field Device."
             "|fr|Révision du logiciel de l'appareil de terrain- Cette révision correspond au logiciel ou au "
             "micrologiciel intégré dans l'appareil de terrain."
             "|de|Software-Revision des Feldgeräts- Diese Revision entspricht der Software oder Firmware, die im "
             "Feldgerät eingebettet ist."
             "|kt|fwi-rudodebaisu sohutowhea rebizyonn- kono rebizyonnha, fwi-rudodebaisuni kumikomareta "
             "sohutowheamataha fwa-muwheani taiousimasu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = Int(253),
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "hardware_revision",
     .label = "Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
     .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."
             "|fr|Révision du matériel- Révision correspondant au matériel électronique de l'appareil de terrain."
             "|de|Hardware-Revision- Revision, die der Elektronik-Hardware des Feldgeräts entspricht."
             "|kt|ha-dowhea rebizyonn- fwi-rudodebaisuno dennsi ha-dowheani taiousuru rebizyonn desu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "physical_signaling_code",
     .label = "Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
     .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that has "
             "been implemented in the hardware that is responsible for the HART Communication port."
             "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche "
             "physique implémentée dans le matériel responsable du port de communication HART."
             "|de|Code der physikalischen Signalisierung- Der Code der physikalischen Signalisierung beschreibt die "
             "Art der physikalischen Schicht, die in der für den HART-Kommunikationsanschluss zuständigen Hardware "
             "implementiert ist."
             "|kt|fwizikaru sigunaru ko-do- fwizikaru sigunaru ko-doha, .b.HART .e.tuusinnpo-towo tanntousuru "
             "ha-dowheani ziltusousareta buturisouno syuruiwo simesimasu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 2,
     .entries = kPhysicalSignalingCodeEntries,
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "device_flags",
     .label = "Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
     .help = "Field Device Flags- Describes special features of the Field Device that affect the Data Link Layer."
             "|fr|Fanions de l'appareil de terrain- Décrit les fonctions particulières de l'appareil de terrain qui "
             "agissent sur la couche liaison de données."
             "|de|Feldgerätekennzeichen- Beschreibt besondere Merkmale des Feldgeräts, die die Sicherungsschicht "
             "betreffen.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 4,
     .entries = kDeviceFlagsEntries,
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "device_id",
     .label = "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
     .help = "Field Device Identification- Uniquely identifies the Field Device when combined with the "
             "Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by the Host "
             "user."
             "|fr|Identification de l'appareil de terrain- Identifie l'appareil de terrain de manière unique "
             "lorsqu'elle est combinée à l'identification du fabricant et au type d'appareil. Par conséquent, cette "
             "variable ne peut pas être modifiée par l'utilisateur de l'hôte."
             "|de|Feldgerätekennung- Kennzeichnet das Feldgerät eindeutig in Verbindung mit der "
             "Herstelleridentifikation und dem Gerätetyp. Deshalb kann diese Variable vom Benutzer des Hosts nicht "
             "geändert werden."
             "|kt|fwi-rudodebaisu .b.ID.e.- me-ka- sikibetuko-doto debaisutaiputo kumiawaserukotode, "
             "fwi-rudodebaisuwo itiini sikibetusimasu. sonotame kono hennsuuha hosutono yu-za-ga "
             "hennkoudekimasenn.",
     .type = TypeCode::Unsigned,
     .size = 3,
     .classes = {kHartClass},
     .handling = HandlingKind::Read},
    {.name = "polling_address",
     .label = "Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu",
     .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable by the User to "
             "control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog "
             "Output 1)."
             "|fr|Adresse d'interrogation- Adresse utilisée par l'hôte pour identifier un appareil de terrain, et "
             "modifiable par l'utilisateur pour commander : le mode multipoint de la sortie analogique 1, et le "
             "mode fixe de la sortie analogique 1."
             "|de|Aufrufadresse- Adresse, mit der der Host ein Feldgerät identifiziert und die der Benutzer ändern "
             "kann, um Folgendes zu steuern: den Multidrop-Betrieb von Analogausgang 1 und den Festwertbetrieb von "
             "Analogausgang 1."
             "|kt|po-rinngu adoresu- hosutoga fwi-rudodebaisuwo sikibetusurutameni siyousuru adoresu desu. "
             "yu-za-ha korewo hennkousite, anarogusyuturyoku 1no marutidoroltupumo-doto anarogusyuturyoku 1no "
             "koteimo-dowo seigyodekimasu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = Int(15),
     .classes = {kHartClass},
     .handling = HandlingKind::Write},
    {.name = "tag",
     .label = "TAG NUMBER 1|049MESSTELLE 1",
     .help = "Tag- Text that is associated with the Field Device installation. This text can be used by the user "
             "in any way. A recommended use is as a unique label to a plant that correlates to a Field Device "
             "label: a plant drawing, or on a Control System. This variable is also used as a type of data link "
             "layer address handle."
             "|fr|Repère- Texte associé à l'installation de l'appareil de terrain. L'utilisateur peut utiliser ce "
             "texte librement. Il est recommandé de l'utiliser comme repère unique dans l'installation, "
             "correspondant au repère de l'appareil de terrain sur un plan de l'installation ou dans un système de "
             "contrôle-commande. Cette variable sert aussi de sorte d'identifiant d'adresse de la couche liaison de "
             "données."
             "|de|Messstellenbezeichnung- Text, der der Installation des Feldgeräts zugeordnet ist. Der Benutzer "
             "kann diesen Text beliebig verwenden. Empfohlen wird die Verwendung als eindeutige Bezeichnung in "
             "einer Anlage, die der Bezeichnung des Feldgeräts entspricht: in einer Anlagenzeichnung oder in einem "
             "Leitsystem. Diese Variable wird auch als eine Art Adresskennung der Sicherungsschicht verwendet."
             "|kt|tagu- fwi-rudodebaisuno seltutini kanrenndukerareta tekisuto desu. kono tekisutoha yu-za-ga "
             "ziyuuni siyoudekimasu. suisyousareru youtoha, puranntozumennya seigyosisutemuzyouno "
             "fwi-rudodebaisuno raberuni taiousuru, puranntonaide yuiituno raberu tosite siyousurukoto desu. kono "
             "hennsuuha de-tarinnkusouno adoresuhanndoruno iltusyu tositemo siyousaremasu.",
     .type = TypeCode::PackedAscii,
     .size = 8,
     .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "message",
     .label = "Message|fr|Message|de|Nachricht|kt|meltuse-zi",
     .help = "Message- Text that is associated with the Field Device. This text can be used by the user in any "
             "way. There is no recommended use."
             "|fr|Message- Texte associé à l'appareil de terrain. L'utilisateur peut utiliser ce texte librement. "
             "Aucune utilisation n'est recommandée."
             "|de|Nachricht- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text beliebig "
             "verwenden. Es gibt keine empfohlene Verwendung."
             "|kt|meltuse-zi- fwi-rudodebaisuni kanrenndukerareta tekisuto desu. kono tekisutoha yu-za-ga ziyuuni "
             "siyoudekimasu. suisyousareru youtoha arimasenn.",
     .type = TypeCode::PackedAscii,
     .size = 32,
     .classes = {kDeviceClass},
     .handling = HandlingKind::None},
    {.name = "descriptor",
     .label = "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutu",
     .help = "Descriptor- Text that is associated with the Field Device. This text can be used by the user in any "
             "way. There is no specific recommended use."
             "|fr|Descripteur- Texte associé à l'appareil de terrain. L'utilisateur peut utiliser ce texte "
             "librement. Aucune utilisation particulière n'est recommandée."
             "|de|Beschreibung- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text beliebig "
             "verwenden. Es gibt keine bestimmte empfohlene Verwendung."
             "|kt|kizyutu- fwi-rudodebaisuni kanrenndukerareta tekisuto desu. kono tekisutoha yu-za-ga ziyuuni "
             "siyoudekimasu. tokuni suisyousareru youtoha arimasenn.",
     .type = TypeCode::PackedAscii,
     .size = 16,
     .classes = {kDeviceClass},
     .handling = HandlingKind::None},
    {.name = "date",
     .label = "Date|fr|Date|de|Datum|kt|hiduke",
     .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the user "
             "in any way. There is no specific recommended use."
             "|fr|Date- Date du calendrier grégorien enregistrée dans l'appareil de terrain. L'utilisateur peut "
             "utiliser cette date librement. Aucune utilisation particulière n'est recommandée."
             "|de|Datum- Datum nach dem gregorianischen Kalender, das im Feldgerät gespeichert ist. Der Benutzer "
             "kann dieses Datum beliebig verwenden. Es gibt keine bestimmte empfohlene Verwendung."
             "|kt|hiduke- fwi-rudodebaisuni hozonnsareta guregorioreki no hiduke desu. kono hidukeha yu-za-ga "
             "ziyuuni siyoudekimasu. tokuni suisyousareru youtoha arimasenn.",
     .type = TypeCode::Date,
     .size = 3,
     .classes = {kDeviceClass},
     .handling = HandlingKind::None},
    {.name = "write_protect",
     .label = "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi",
     .help = "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether "
             "commands that cause actions, to be performed in the Field Device, can or cannot occur. Depending on "
             "the Field Device, this is a mode that is controllable by the user, either via the Field Device "
             "hardware or the HART Protocol."
             "|fr|Mode de protection en écriture- Indique si des variables peuvent être écrites dans l'appareil de "
             "terrain, ou si des commandes déclenchant des actions dans l'appareil de terrain peuvent ou non être "
             "exécutées. Selon l'appareil de terrain, ce mode peut être commandé par l'utilisateur, soit par le "
             "matériel de l'appareil de terrain, soit par le protocole HART."
             "|de|Schreibschutzmodus- Zeigt an, ob Variablen in das Feldgerät geschrieben werden können oder ob "
             "Befehle, die Aktionen im Feldgerät auslösen, ausgeführt werden können oder nicht. Je nach Feldgerät "
             "kann der Benutzer diesen Modus entweder über die Hardware des Feldgeräts oder über das HART-Protokoll "
             "steuern."
             "|kt|kakikomikinnsi mo-do- fwi-rudodebaisuni hennsuuwo kakikomerukadouka, mataha fwi-rudodebaisude "
             "dousawo ziltukousaseru komanndowo ziltukoudekirukadoukawo simesimasu. fwi-rudodebaisuniyoltuteha, "
             "yu-za-ga fwi-rudodebaisuno ha-dowheamataha .b.HART .e.purotokoruwo tuuzite kono mo-dowo "
             "seigyodekimasu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 253,
     .entries = kWriteProtectEntries,
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "private_label_distributor",
     .label = "Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-",
     .help = "Private Label Distributor- References the company that is responsible for the distribution of this "
             "Field Device to customers."
             "|fr|Distributeur sous marque propre- Désigne la société responsable de la distribution de cet "
             "appareil de terrain aux clients."
             "|de|Private-Label-Vertreiber- Verweist auf das Unternehmen, das für den Vertrieb dieses Feldgeräts an "
             "Kunden verantwortlich ist."
             "|kt|puraibe-to raberu dhisutoribyu-ta-- kono fwi-rudodebaisuno kokyakuheno ryuutuuni sekininnwo "
             "motu kaisyawo simesimasu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 253,
     .entries = kPrivateLabelDistributorEntries,
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "final_assembly_number",
     .label = "Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou",
     .help = "Final Assembly Number- Number that is used for identification purposes, and is associated with the "
             "overall Field Device."
             "|fr|Numéro d'assemblage final- Numéro utilisé à des fins d'identification, et associé à l'ensemble "
             "de l'appareil de terrain."
             "|de|Werknummer- Nummer, die zur Identifikation dient und dem gesamten Feldgerät zugeordnet ist."
             "|kt|seizoubanngou- sikibetuno mokutekide siyousareru banngoude, fwi-rudodebaisu zenntaini "
             "kanrenndukeraremasu.",
     .type = TypeCode::Unsigned,
     .size = 3,
     .edit = "8u",
     .max = Int(16777215),
     .classes = {kDeviceClass},
     .handling = HandlingKind::None},
    {.name = "response_preambles",
     .label = "Num resp preams|fr|Nbre préamb req|de|Anz.Antw.Einl.|kt|puriannburusuu",
     .help = "Number of Response Preambles- Number of Preambles to be sent in the response message from the Field "
             "Device to the Host."
             "|fr|Nombre de préambules de réponse- Nombre de préambules à envoyer dans le message de réponse de "
             "l'appareil de terrain à l'hôte."
             "|de|Anzahl der Antwort-Präambeln- Anzahl der Präambeln, die in der Antwortnachricht vom Feldgerät an "
             "den Host gesendet werden."
             "|kt|resuponnsu puriannburusuu- fwi-rudodebaisukara hosutoheno outoumeltuse-zide sousinnsareru "
             "puriannburuno kazu desu.",
     .type = TypeCode::Unsigned,
     .size = 1,
     .classes = {kHartClass},
     .handling = HandlingKind::Write},
    {.name = "burst_command_number",
     .label = "Burst option|fr|Option rafale|de|Burst-Option|kt|ba-suto opusyonn",
     .help = "Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled."
             "|fr|Option rafale- Sélectionne la ou les variables qui seront transmises en rafale si le mode rafale "
             "est activé."
             "|de|Burst-Option- Wählt die Variable(n) aus, die bei eingeschaltetem Burst-Betrieb im Burst gesendet "
             "werden."
             "|kt|ba-suto opusyonn- ba-sutomo-doga yuukounotokini ba-sutosousinnsareru hennsuuwo "
             "senntakusimasu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 3,
     .entries = kBurstCommandNumberEntries,
     .classes = {kHartClass},
     .handling = HandlingKind::Write},
    {.name = "burst_mode_select",
     .label = "Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do",
     .help = "Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field "
             "Device will generate HART messages on the Link without individual requests from the Host."
             "|fr|Sélection du mode rafale- Sélectionne le mode de la fonction rafale. Si la rafale est activée, "
             "l'appareil de terrain génère des messages HART sur la liaison sans requêtes individuelles de l'hôte."
             "|de|Auswahl der Burst-Betriebsart- Wählt die Betriebsart der Burst-Funktion. Ist Burst eingeschaltet, "
             "erzeugt das Feldgerät HART-Nachrichten auf der Verbindung ohne einzelne Anfragen des Hosts."
             "|kt|ba-sutomo-do senntaku- ba-suto kinouno mo-dowo senntakusimasu. ba-sutoga yuukouno baai, "
             "fwi-rudodebaisuha hosutokarano kobetuno rikuesutonasini rinnkuzyouni .b.HART .e.meltuse-ziwo "
             "seiseisimasu.",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 253,
     .entries = kBurstModeSelectEntries,
     .classes = {kHartClass},
     .handling = HandlingKind::Write},
    {.name = "xmtr_specific_status_0",
     .label = "Status group 1|fr|Groupe états 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1",
     .help = "Field Device Specific Status Byte 1- Data that has Field Device status information relating to: "
             "failures / warnings / status of process's."
             "|fr|Octet d'état spécifique à l'appareil de terrain 1- Données contenant des informations d'état de "
             "l'appareil de terrain relatives : aux défaillances / aux avertissements / à l'état des processus."
             "|de|Feldgerätespezifisches Statusbyte 1- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen "
             "/ Warnungen / Zustand der Prozesse."
             "|kt|fwi-rudodebaisu koyuu sute-tasu baito 1- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo "
             "motu de-ta: kosyou / keikoku / purosesuno zyoutai.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kXmtrSpecificStatus0Entries,
     .classes = {kDeviceClass, kDiagnosticClass, kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "xmtr_specific_status_1",
     .label = "Status group 2|fr|Groupe états 2|de|Zustandsgruppe 2|kt|sute-tasu guru-pu2",
     .help = "Field Device Specific Status Byte 2- Data that has Field Device status information relating to: "
             "failures / warnings / status of process's."
             "|fr|Octet d'état spécifique à l'appareil de terrain 2- Données contenant des informations d'état de "
             "l'appareil de terrain relatives : aux défaillances / aux avertissements / à l'état des processus."
             "|de|Feldgerätespezifisches Statusbyte 2- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen "
             "/ Warnungen / Zustand der Prozesse."
             "|kt|fwi-rudodebaisu koyuu sute-tasu baito 2- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo "
             "motu de-ta: kosyou / keikoku / purosesuno zyoutai.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kXmtrSpecificStatus1Entries,
     .classes = {kDeviceClass, kDiagnosticClass, kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "xmtr_specific_status_2",
     .label = "Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3",
     .help = "Field Device Specific Status Byte 3- Data that has Field Device status information relating to: "
             "failures / warnings / status of process's."
             "|fr|Octet d'état spécifique à l'appareil de terrain 3- Données contenant des informations d'état de "
             "l'appareil de terrain relatives : aux défaillances / aux avertissements / à l'état des processus."
             "|de|Feldgerätespezifisches Statusbyte 3- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen "
             "/ Warnungen / Zustand der Prozesse."
             "|kt|fwi-rudodebaisu koyuu sute-tasu baito 3- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo "
             "motu de-ta: kosyou / keikoku / purosesuno zyoutai.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kXmtrSpecificStatus2Entries,
     .classes = {kDeviceClass, kDiagnosticClass, kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "xmtr_specific_status_3",
     .label = "Status group 4|fr|Groupe états 4|de|Zustandsgruppe 4|kt|sute-tasu guru-pu4",
     .help = "Field Device Specific Status Byte 4- Data that has Field Device status information relating to: "
             "failures / warnings / status of process's."
             "|fr|Octet d'état spécifique à l'appareil de terrain 4- Données contenant des informations d'état de "
             "l'appareil de terrain relatives : aux défaillances / aux avertissements / à l'état des processus."
             "|de|Feldgerätespezifisches Statusbyte 4- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen "
             "/ Warnungen / Zustand der Prozesse."
             "|kt|fwi-rudodebaisu koyuu sute-tasu baito 4- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo "
             "motu de-ta: kosyou / keikoku / purosesuno zyoutai.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kXmtrSpecificStatus3Entries,
     .classes = {kDeviceClass, kDiagnosticClass, kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "xmtr_specific_status_4",
     .label = "Status group 5|fr|Groupe états 5|de|Zustandsgruppe 5|kt|sute-tasu guru-pu5",
     .help = "Field Device Specific Status Byte 5- Data that has Field Device status information relating to: "
             "failures / warnings / status of process's."
             "|fr|Octet d'état spécifique à l'appareil de terrain 5- Données contenant des informations d'état de "
             "l'appareil de terrain relatives : aux défaillances / aux avertissements / à l'état des processus."
             "|de|Feldgerätespezifisches Statusbyte 5- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen "
             "/ Warnungen / Zustand der Prozesse."
             "|kt|fwi-rudodebaisu koyuu sute-tasu baito 5- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo "
             "motu de-ta: kosyou / keikoku / purosesuno zyoutai.",
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .limit = 128,
     .entries = kXmtrSpecificStatus4Entries,
     .classes = {kDeviceClass, kDiagnosticClass, kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "percent_range",
     .label = "Percent Range|049Prozent Bereich",
     .type = TypeCode::Float,
     .display = "6.1f",
     .unit = "%",
     .classes = {kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "output_transfer_function",
     .label = "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu",
     .type = TypeCode::Enumerated,
     .size = 1,
     .limit = 0,
     .entries = kOutputTransferFunctionEntries,
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "sensor_unit",
     .label = "Sens. Unit|049Sensoreinheit",
     .type = TypeCode::Signed,
     .size = 1,
     .display = "3d",
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "sensor_upper_limit",
     .label = "Sens. Upp. Lim.|049Obere S. Grenze",
     .type = TypeCode::Float,
     .display = "6.1f",
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "sensor_lower_limit",
     .label = "Sens. Low. Lim.|049Untere S. Grenze",
     .type = TypeCode::Float,
     .display = "6.1f",
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "sensor_minimum_span",
     .label = "Min. Span|049Min. Span",
     .type = TypeCode::Float,
     .display = "6.1f",
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "sensor_serial_number",
     .label = "Sensor SN|049Sensor SN",
     .type = TypeCode::Unsigned,
     .size = 3,
     .display = "7d",
     .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "output_current",
     .label = "Current|049Stromanzeige",
     .type = TypeCode::Float,
     .display = "6.1f",
     .unit = "mA",
     .classes = {kDynamicClass},
     .handling = HandlingKind::Read},
};

}  // namespace qvsmrw
