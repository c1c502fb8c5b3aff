// The sixteen table variables that only carry the shared code tables (units, manufacturers,
// materials, ...). Other variables import single rows from some of them by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "model/defs.hpp"

namespace qvsmrw {

// ---- row checks -----------------------------------------------------------------------------

// The largest value of a table whose rows are strictly ascending (Reserved() as 250..253);
// -1 when the rows are out of order or hold an item kind a table never has.
constexpr std::int32_t TableLargestValue(std::span<const EntryDef> entries) {
  // previous holds the highest value claimed by the rows seen so far. It starts at -1, so a first
  // row with value 0 passes the strict check below (0 > -1), while a negative value cannot. On an
  // empty span the loop never runs and -1 comes back. That is the same number returned for a bad
  // table, so the result alone cannot tell an empty table from a rejected one. Example:
  // kOperatingModeCodeEntries has one row, Local(0), and yields 0, which matches its limit of 0.
  std::int32_t previous = -1;
  // Rows are visited in their written order and nothing sorts them, so the check applies to the
  // order the array literal lists them in. A table holding the right values but listing two of
  // them swapped returns -1 at the second one. The scan stops at the first failing row and never
  // looks at later rows. It therefore reports only that a table is bad, not which row is at fault;
  // to find it, compare neighbouring values by hand.
  for (const EntryDef& e : entries) {
    // The value of a Reserved row is never read here. The row stands for the whole block 250 to
    // 253, so it is tracked by this flag and handled with fixed bounds in the two lines that
    // follow, not through e.value.
    const bool reserved = e.kind == EntryKind::Reserved;
    // Only Local and Reserved rows are accepted. Any other EntryKind ends the scan at once with
    // -1, so the table fails even if its values are in order. A table in this file therefore
    // cannot hold any other kind of row without this function, and the static_assert at the end,
    // rejecting it.
    if (!reserved && e.kind != EntryKind::Local) return -1;
    // first is the lowest value the row occupies: 250 for a Reserved block, otherwise the row's
    // own value. Comparing this lowest value with the previous highest lets single values and
    // blocks share one ordering. Example: in kUnitsCodeEntries the row before Reserved() is
    // Local(239), so first is 250 and 250 > 239 passes.
    const std::int32_t first = reserved ? 250 : e.value;
    // The comparison is strict, so a duplicate value, a value that falls back, or a value inside
    // an earlier Reserved block all fail. Two Reserved() rows fail because the second starts at
    // 250 while previous is already 253. A Local(250) placed before Reserved() also fails, since
    // the block then starts at 250 and not above it. A Local placed after Reserved() must be at
    // least 254.
    if (first <= previous) return -1;
    // previous becomes the highest value the row occupies: 253 for a block, otherwise the value
    // itself. Trace for kWriteProtectCodeEntries: Local(0) sets 0, Local(1) sets 1 (1 > 0), and
    // Reserved() passes with 250 > 1 and sets 253. For kUniqueDeviceTypeCodeEntries, which has no
    // Reserved row, the values 0, 253 and 254 leave previous at 254, its written limit.
    previous = reserved ? 253 : e.value;
  }
  // After a full pass, previous is the highest value occupied by the last row, which in an
  // ascending table is the largest in the table. A table ending in Reserved() therefore returns
  // 253 whatever its Local rows are. A table without one returns its last Local value.
  return previous;
}

// ---- device type codes ----------------------------------------------------------------------

inline constexpr EntryDef kUniqueDeviceTypeCodeEntries[] = {
    Local(0, "ASCII Term|fr|Term ASCII|kt|.b.ASCII Term.e."),
    // Only the last of the shared reserved rows belongs here, so it is written out.
    Local(253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"),
    Local(254, "Expansion|fr|Expansion|de|Expansion|kt|kakutyou"),
};

// ---- model codes of other manufacturers -----------------------------------------------------

inline constexpr EntryDef kRosemountModelCodeEntries[] = {
    Local(1, "3051|fr|3051 Pression|de|3051 Druck|kt|3051"),
    Local(2, "3044 Temp|fr|3044 Température|de|3044 Temperatur|kt|3044 .b.Temp.e."),
    Local(3, "1151|fr|1151 Pression|de|1151 Druck|kt|1151"),
    Local(4, "Magmeter|fr|Débitmètre électrom|de|Magmeter|kt|magume-ta-"),
    Local(5, "2001|kt|2001"),
    Local(6, "3051C|fr|3051C Pression|de|3051C Druck|kt|3051.b.C.e."),
    Local(11, "3001L HTG|fr|3001L Transm HTG|de|3001L HTG MU|kt|3001.b.L HTG.e."),
    Local(12, "Mag HS|fr|Déb mag ht signal|de|Ho Signal Mag|kt|magu .b.HS.e."),
    Local(13, "3044C Temp|fr|3044C Température|de|3044C Temperatur|kt|3044.b.C Temp.e."),
    Local(14, "3001C HTG|fr|3001C Transm HTG|de|3001C HTG MU|kt|3001.b.C HTG.e."),
    Local(15, "3051C LP|fr|3051C Faible consom|de|3051C Low Power|kt|3051.b.C .e.ro-pawa-"),
    Local(16, "Vortex|fr|Débitmètre à vortex|de|Vortex Durchfluß|kt|boruteltukusu"),
    Local(17, "3201 SAM|fr|3201 SAM|de|3201 SAM|kt|3201 .b.SAM.e."),
    Local(18, "1152|fr|1152 Pression|de|1152 Druck|kt|1152"),
    Local(19, "3202 SAM|fr|3202 SAM|de|3202 SAM|kt|3202 .b.SAM.e."),
    Local(20, "3001S HTG|fr|3001S Transm HTG|de|3001S HTG MU|kt|3001.b.S HTG.e."),
};

// The values 6, 7, 10 and 11 start above zero and leave gaps. The order check only needs each
// value to be above the one before, so gaps are allowed. With no Reserved row, the largest value
// is the last one, 11, which is the limit written for rosemount_analytical_model_code. Values 6
// and 11 also appear in kRosemountModelCodeEntries. Each table is checked on its own, so values
// only need to be unique within one table.
inline constexpr EntryDef kRosemountAnalyticalModelCodeEntries[] = {
    Local(6, "2081 pH|fr|2081 pH|de|2081 pH|kt|2081 .b.pH.e."),
    Local(7, "2081 Cond|fr|2081 Conductivité|de|2081 Leitfähigk.|kt|2081 doudennritu"),
    Local(10, "2054 pH|fr|2054 pH|de|2054 pH|kt|2054 .b.pH.e."),
    Local(11, "2054 Cond|fr|2054 Conductivité|de|2054 Leitfähigk.|kt|2054 doudennritu"),
};

// Rows 8, 9 and 15 in ascending order give a largest value of 15, equal to the limit of
// kayray_model_code. A new row must be inserted in value order rather than appended, unless its
// value is above 15. If it is above 15, that limit must rise with it, or the static_assert at the
// end stops compilation.
inline constexpr EntryDef kKayrayModelCodeEntries[] = {
    Local(8, "4050|kt|4050"),
    Local(9, "3680 Dens|fr|3680 Masse vol|de|3680 Dichte|kt|3680 .b.Dens.e."),
    Local(15, "3280 Steam qual|fr|3280 Qualité vapeur|de|3280 Dampfqual.|kt|3280 .b.Steam qual.e."),
};

// There are two rows, 7 and 21, and the largest value, 21, is the limit given to
// micro_motion_model_code. Inserting a row such as Local(12, ...) between them keeps the result at
// 21 and needs no other change. Appending Local(30, ...) makes the result 30, and the limit must
// then become 30 as well.
inline constexpr EntryDef kMicroMotionModelCodeEntries[] = {
    Local(7, "9712 Mass flo|fr|9712 Débit massique|de|9712 Massefluß|kt|9712 masu huro-"),
    Local(21, "9739 Mass flo|fr|9739 Débit massique|de|9739 Massefluß|kt|9739 masu huro-"),
};

// ---- engineering unit codes -----------------------------------------------------------------

inline constexpr EntryDef kUnitsCodeEntries[] = {
    Local(1, "inH2O|fr|inH20|kt|.b.inH2O.e.",
          "Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"),
    Local(2, "inHg|kt|.b.inHg.e.",
          "Inches of Mercury at 0 Degrees Celsius|fr|Pouces de mercure à 0°C|de|Inch Quecksilbersäule bei 0°C|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"),
    Local(3, "ftH2O|kt|.b.ftH2O.e.",
          "Feet of Water at 68 Degrees Fahrenheit|fr|Pieds d'eau à 20°C (68°F)|de|Fuß Wassersäule bei 20°C (68°F)|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"),
    Local(4, "mmH2O|kt|.b.mmH2O.e.",
          "Millimeters of Water at 68 Degrees Fahrenheit|fr|Millimètres d'eau à 20°C (68°F)|de|Millimeter Wassersäule bei 20°C (68°F)|kt|mirime-ta- suityuu .b.at 68 deg .e.fwa-rennhaito"),
    Local(5, "mmHg|kt|.b.mmHg.e.",
          "Millimeters of Mercury at 0 Degrees Celsius|fr|Millimètres de mercure à 0°C|de|Millimeter Quecksilbersäule bei 0°C|kt|mirime-ta- suiginntyuu .b.at 0 deg .e.serusiusu"),
    Local(6, "psi|kt|.b.psi.e.",
          "Pounds per Square Inch|fr|Livres par pouce carré|de|Pfund pro Quadratzoll|kt|ponndo pa- sukuwhea innti"),
    Local(7, "bar|kt|.b.bar.e.", "Bar|fr|Bar|de|Bar|kt|ba-ru"),
    Local(8, "mbar|kt|.b.mbar.e.", "Millibar|fr|Millibar|de|Millibar|kt|miriba-ru"),
    Local(9, "g/Sqcm|fr|g/cm2|de|g/cm2|kt|.b.g/cm2.e.",
          "Grams per Square Centimeter|fr|Grammes par centimètre carré|de|Gramm pro Quadratzentimeter|kt|guramu pa- sukuwhea senntime-ta-"),
    Local(10, "kg/Sqcm|fr|kg/cm2|de|kg/cm2|kt|.b.kg/cm2.e.",
          "Kilograms per Square Centimeter|fr|Kilogrammes par centimètre carré|de|Kilogramm pro Quadratzentimeter|kt|kiroguramu pa- sukuwhea senntime-ta-"),
    Local(11, "Pa|kt|.b.Pa.e.", "Pascals|fr|Pascals|de|Pascal|kt|pasukaru"),
    Local(12, "kPa|kt|.b.kPa.e.", "Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"),
    Local(13, "torr|kt|.b.torr.e.", "Torr|fr|Torr|de|Torr|kt|toru"),
    Local(14, "atm|kt|.b.atm.e.", "Atmospheres|fr|Atmosphères|de|Atmosphären|kt|kiatu"),
    Local(15, "Cuft/min|fr|ft3/min|de|ft3/min|kt|.b.ft3/min.e.",
          "Cubic Feet per Minute|fr|Pieds cubes par minute|de|Kubikfuß pro Minute|kt|kyu-biltuku fwi-to pa- minitu"),
    Local(16, "gal/min|kt|.b.gal/min.e.",
          "Gallons per Minute|fr|Gallons par minute|de|Gallonen pro Minute|kt|garonn pa- minitu"),
    Local(17, "L/min|kt|.b.L/min.e.", "Liters per Minute|fr|Litres par minute|de|Liter pro Minute|kt|riltutoru pa- minitu"),
    Local(18, "Impgal/min|kt|.b.Impgal/min.e.",
          "Imperial Gallons per Minute|fr|Gallons impériaux par minute|de|Imperial-Gallonen pro Minute|kt|innperiaru garonn pa- minitu"),
    Local(19, "Cum/h|fr|m3/h|de|m3/h|kt|.b.m3/h.e.",
          "Cubic Feet Per Hour|fr|Pieds cubes par heure|de|KubikFuß pro Stunde|kt|kyu-biltuku fwi-to pa- awa-"),
    Local(20, "ft/s|kt|.b.ft/s.e.", "Feet per Second|fr|Pieds par seconde|de|Fuß pro Sekunde|kt|fwi-to pa- sekanndo"),
    Local(21, "m/s|kt|.b.m/s.e.", "Meters per Second|fr|Mètres par seconde|de|Meter pro Sekunde|kt|me-ta- pa- sekanndo"),
    Local(22, "gal/s|kt|.b.gal/s.e.",
          "Gallons per Second|fr|Gallons par seconde|de|Gallonen pro Sekunde|kt|garonn pa- sekanndo"),
    Local(23, "Mgal/d|kt|.b.Mgal/d.e.",
          "Million Gallons per Day|fr|Millions de gallons par jour|de|Millionen Gallonen pro Tag|kt|hyakumann garonn pa- dei"),
    Local(24, "L/s|kt|.b.L/s.e.", "Liters per Second|fr|Litres par seconde|de|Liter pro Sekunde|kt|riltutoru pa- sekanndo"),
    Local(25, "ML/d|kt|.b.ML/d.e.",
          "Million Liters per Day|fr|Millions de litres par jour|de|Millionen Liter pro Tag|kt|hyakumann riltutoru pa- dei"),
    Local(26, "Cuft/s|fr|ft3/s|de|ft3/s|kt|.b.ft3/s.e.",
          "Cubic Feet per Second|fr|Pieds cubes par seconde|de|Kubikfuß pro Sekunde|kt|kyu-biltuku fwi-to pa- sekanndo"),
    Local(27, "Cuft/d|fr|ft3/d|de|ft3/d|kt|.b.ft3/d.e.",
          "Cubic Feet per Day|fr|Pieds cubes par jour|de|Kubikfuß pro Tag|kt|kyu-biltuku fwi-to pa- dei"),
    Local(28, "Cum/s|fr|m3/s|de|m3/s|kt|.b.m3/s.e.",
          "Cubic Meters per Second|fr|Mètres cubes par seconde|de|Kubikmeter pro Sekunde|kt|kyu-biltuku me-ta- pa- sekanndo"),
    Local(29, "Cum/d|fr|m3/d|de|m3/d|kt|.b.m3/d.e.",
          "Cubic Meters per Day|fr|Mètres cubes par jour|de|Kubikmeter pro Tag|kt|kyu-biltuku me-ta- pa- dei"),
    Local(30, "Impgal/h|kt|.b.Impgal/h.e.",
          "Imperial Gallons per Hour|fr|Gallons impériaux par heure|de|Imperial-Gallonen pro Stunde|kt|innperiaru garonn pa- awa-"),
    Local(31, "Impgal/d|kt|.b.Impgal/d.e.",
          "Imperial Gallons per Day|fr|Gallons impériaux par jour|de|Imperial-Gallonen pro Tag|kt|innperiaru garonn pa- dei"),
    Local(32, "degC|fr|°C|de|°C|kt|.b.degC.e.",
          "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"),
    Local(33, "degF|fr|°F|de|°F|kt|.b.degF.e.",
          "Degrees Fahrenheit|fr|Degrés Fahrenheit|de|Grad Fahrenheit|kt|.b.Deg .e.fwa-rennhaito"),
    Local(34, "degR|fr|°R|de|°R|kt|.b.degR.e.", "Degrees Rankine|fr|Degrés Rankine|de|Grad Rankine|kt|.b.Deg .e.rannkinn"),
    Local(35, "Kelvin|kt|.b.Kelvin.e.", "Kelvin|fr|Kelvin|de|Kelvin|kt|kerubinn"),
    Local(36, "mV|kt|.b.mV.e.", "Millivolts|fr|Millivolts|de|Millivolt|kt|miriboruto"),
    Local(37, "ohm|kt|.b.ohm.e.", "Ohms|fr|Ohms|de|Ohm|kt|o-mu"),
    Local(38, "Hz|kt|.b.Hz.e.", "Hertz|fr|Hertz|de|Hertz|kt|herutu"),
    Local(39, "mA|kt|.b.mA.e.", "Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"),
    Local(40, "gal|kt|.b.gal.e.", "Gallons|fr|Gallons|de|Gallonen|kt|garonn"),
    Local(41, "L|kt|.b.L.e.", "Liters|fr|Litres|de|Liter|kt|riltutoru"),
    Local(42, "Impgal|kt|.b.Impgal.e.", "Imperial Gallons|fr|Gallons impériaux|de|Imperial-Gallonen|kt|innperiaru garonn"),
    Local(43, "Cum|fr|m3|de|m3|kt|.b.m3.e.", "Cubic Meters|fr|Mètres cubes|de|Kubikmeter|kt|kyu-biltuku me-ta-"),
    Local(44, "ft|de|ft|kt|.b.ft.e.", "Feet|fr|Pieds|de|Fuß|kt|fwi-to"),
    Local(45, "m|de|m|kt|.b.m.e.", "Meters|fr|Mètres|de|Meter|kt|me-ta-"),
    Local(46, "bbl|kt|.b.bbl.e.", "Barrels|fr|Barils|de|Barrel|kt|ba-reru"),
    Local(47, "in|kt|.b.in.e.", "Inches|fr|Pouces|de|Zoll|kt|innti"),
    Local(48, "cm|kt|.b.cm.e.", "Centimeters|fr|Centimètres|de|Zentimeter|kt|senntime-ta-"),
    Local(49, "mm|kt|.b.mm.e.", "Millimeters|fr|Millimètres|de|Millimeter|kt|mirime-ta-"),
    Local(50, "min|kt|.b.min.e.", "Minutes|fr|Minutes|de|Minuten|kt|minitu"),
    Local(51, "s|kt|.b.s.e.", "Seconds|fr|Secondes|de|Sekunden|kt|sekanndo"),
    Local(52, "h|kt|.b.h.e.", "Hours|fr|Heures|de|Stunden|kt|awa-"),
    Local(53, "d|kt|.b.d.e.", "Days|fr|Jours|de|Tage|kt|dei"),
    Local(54, "cSt|kt|.b.cSt.e.", "Centistokes|fr|Centistokes|de|Centistokes|kt|sennti suto-kusu"),
    Local(55, "cP|kt|.b.cP.e.", "Centipoise|fr|Centipoises|de|Centipoise|kt|sennti poazu"),
    Local(56, "uMho|kt|.b.uMho.e.", "Micromhos|fr|Micromhos|de|Mikromho|kt|maikuro mo-"),
    Local(57, "%|kt|%", "Percent|fr|Pour-cent|de|Prozent|kt|pa-sennto"),
    Local(58, "V|kt|.b.V.e.", "Volts|fr|Volts|de|Volt|kt|boruto"),
    Local(59, "pH|kt|.b.pH.e.", "pH|fr|pH|de|pH|kt|.b.pH.e."),
    Local(60, "g|kt|.b.g.e.", "Grams|fr|Grammes|de|Gramm|kt|guramu"),
    Local(61, "kg|kt|.b.kg.e.", "Kilograms|fr|Kilogrammes|de|Kilogramm|kt|kiroguramu"),
    Local(62, "MetTon|fr|t|de|t|kt|.b.t.e.", "Metric Tons|fr|Tonnes métriques|de|Metrische Tonnen|kt|me-toru tonn"),
    Local(63, "lb|kt|.b.lb.e.", "Pounds|fr|Livres|de|Pfund|kt|ponndo"),
    Local(64, "STon|kt|.b.STon.e.", "Short Tons|fr|Tonnes courtes|de|Amerikanische Tonnen|kt|syo-to tonn"),
    Local(65, "LTon|kt|.b.LTon.e.", "Long Tons|fr|Tonnes longues|de|Britische Tonnen|kt|ronngu tonn"),
    Local(70, "g/s|kt|.b.g/s.e.", "Grams per Second|fr|Grammes par seconde|de|Gramm pro Sekunde|kt|guramu pa- sekanndo"),
    Local(71, "g/min|kt|.b.g/min.e.", "Grams per Minute|fr|Grammes par minute|de|Gramm pro Minute|kt|guramu pa- minitu"),
    Local(72, "g/h|kt|.b.g/h.e.", "Grams per Hour|fr|Grammes par heure|de|Gramm pro Stunde|kt|guramu pa- awa-"),
    Local(73, "kg/s|kt|.b.kg/s.e.",
          "Kilograms per Second|fr|Kilogrammes par seconde|de|Kilogramm pro Sekunde|kt|kiroguramu pa- sekanndo"),
    Local(74, "kg/min|kt|.b.kg/min.e.",
          "Kilograms per Minute|fr|Kilogrammes par minute|de|Kilogramm pro Minute|kt|kiroguramu pa- minitu"),
    Local(75, "kg/h|kt|.b.kg/h.e.", "Kilograms per Hour|fr|Kilogrammes par heure|de|Kilogramm pro Stunde|kt|kiroguramu pa- awa-"),
    Local(76, "kg/d|kt|.b.kg/d.e.", "Kilograms per Day|fr|Kilogrammes par jour|de|Kilogramm pro Tag|kt|kiroguramu pa- dei"),
    Local(77, "MetTon/min|fr|t/min|de|t/min|kt|.b.t/min.e.",
          "Metric Tons per Minute|fr|Tonnes métriques par minute|de|Metrische Tonnen pro Minute|kt|me-toru tonn pa- minitu"),
    Local(78, "MetTon/h|fr|t/h|de|t/h|kt|.b.t/h.e.",
          "Metric Tons per Hour|fr|Tonnes métriques par heure|de|Metrische Tonnen pro Stunde|kt|me-toru tonn pa- awa-"),
    Local(79, "MetTon/d|fr|t/d|de|t/d|kt|.b.t/d.e.",
          "Metric Tons per Day|fr|Tonnes métriques par jour|de|Metrische Tonnen pro Tag|kt|me-toru tonn pa- dei"),
    Local(80, "lb/s|kt|.b.lb/s.e.", "Pounds per Second|fr|Livres par seconde|de|Pfund pro Sekunde|kt|ponndo pa- sekanndo"),
    Local(81, "lb/min|kt|.b.lb/min.e.", "Pounds per Minute|fr|Livres par minute|de|Pfund pro Minute|kt|ponndo pa- minitu"),
    Local(82, "lb/h|kt|.b.lb/h.e.", "Pounds per Hour|fr|Livres par heure|de|Pfund pro Stunde|kt|ponndo pa- awa-"),
    Local(83, "lb/d|kt|.b.lb/d.e.", "Pounds per Day|fr|Livres par jour|de|Pfund pro Tag|kt|ponndo pa- dei"),
    Local(84, "STon/min|kt|.b.STon/min.e.",
          "Short Tons per Minute|fr|Tonnes courtes par minute|de|Amerikanische Tonnen pro Minute|kt|syo-to tonn pa- minitu"),
    Local(85, "STon/h|kt|.b.STon/h.e.",
          "Short Tons per Hour|fr|Tonnes courtes par heure|de|Amerikanische Tonnen pro Stunde|kt|syo-to tonn pa- awa-"),
    Local(86, "STon/d|kt|.b.STon/d.e.",
          "Short Tons per Day|fr|Tonnes courtes par jour|de|Amerikanische Tonnen pro Tag|kt|syo-to tonn pa- dei"),
    Local(87, "LTon/h|kt|.b.LTon/h.e.",
          "Long Tons per Hour|fr|Tonnes longues par heure|de|Britische Tonnen pro Stunde|kt|ronngu tonn pa- awa-"),
    Local(88, "LTon/d|kt|.b.LTon/d.e.",
          "Long Tons per Day|fr|Tonnes longues par jour|de|Britische Tonnen pro Tag|kt|ronngu tonn pa- dei"),
    Local(90, "SGU|kt|.b.SGU.e.",
          "Specific Gravity Units|fr|Unités de densité relative|de|Einheiten der relativen Dichte|kt|hizyuu tanni"),
    Local(91, "g/Cucm|fr|g/cm3|de|g/cm3|kt|.b.g/cm3.e.",
          "Grams per Cubic Centimeter|fr|Grammes par centimètre cube|de|Gramm pro Kubikzentimeter|kt|guramu pa- kyu-biltuku senntime-ta-"),
    Local(92, "kg/Cum|fr|kg/m3|de|kg/m3|kt|.b.kg/m3.e.",
          "Kilograms per Cubic Meter|fr|Kilogrammes par mètre cube|de|Kilogramm pro Kubikmeter|kt|kiroguramu pa- kyu-biltuku me-ta-"),
    Local(93, "lb/gal|kt|.b.lb/gal.e.", "Pounds per Gallon|fr|Livres par gallon|de|Pfund pro Gallone|kt|ponndo pa- garonn"),
    Local(94, "lb/Cuft|fr|lb/ft3|de|lb/ft3|kt|.b.lb/ft3.e.",
          "Pounds per Cubic Foot|fr|Livres par pied cube|de|Pfund pro Kubikfuß|kt|ponndo pa- kyu-biltuku fwi-to"),
    Local(95, "g/mL|kt|.b.g/mL.e.",
          "Grams per Milliliter|fr|Grammes par millilitre|de|Gramm pro Milliliter|kt|guramu pa- miririltutoru"),
    Local(96, "kg/L|kt|.b.kg/L.e.",
          "Kilograms per Liter|fr|Kilogrammes par litre|de|Kilogramm pro Liter|kt|kiroguramu pa- riltutoru"),
    Local(97, "g/L|kt|.b.g/L.e.", "Grams per Liter|fr|Grammes par litre|de|Gramm pro Liter|kt|guramu pa- riltutoru"),
    Local(98, "lb/Cuin|fr|lb/in3|de|lb/in3|kt|.b.lb/in3.e.",
          "Pounds per Cubic Inch|fr|Livres par pouce cube|de|Pfund pro Kubikzoll|kt|ponndo pa- kyu-biltuku innti"),
    Local(99, "STon/Cuyd|fr|STon/yd3|de|STon/yd3|kt|.b.STon/yd3.e.",
          "Short Tons per Cubic Yard|fr|Tonnes courtes par yard cube|de|Amerikanische Tonnen pro Kubikyard|kt|syo-to tonn pa- kyu-biltuku ya-do"),
    Local(100, "degTwad|fr|°Twad|de|°Twad|kt|.b.degTwad.e.",
          "Degrees Twaddell|fr|Degrés Twaddell|de|Grad Twaddell|kt|.b.Deg Twaddell.e."),
    Local(101, "degBrix|fr|°Brix|de|°Brix|kt|.b.degBrix.e.",
          "Degrees Brix|fr|Degrés Brix|de|Grad Brix|kt|.b.Deg .e.buriltukusu"),
    Local(102, "degBaum hv|fr|°Baum hv|de|°Baum hv|kt|.b.degBaum hv.e.",
          "Degrees Baume Heavy|fr|Degrés Baumé lourd|de|Grad Baumé schwer|kt|.b.Deg .e.bo-me hebi-"),
    Local(103, "degBaum lt|fr|°Baum lt|de|°Baum lt|kt|.b.degBaum lt.e.",
          "Degrees Baume Light|fr|Degrés Baumé léger|de|Grad Baumé leicht|kt|.b.Deg .e.bo-me raito"),
    Local(104, "degAPI|fr|°API|de|°API|kt|.b.degAPI.e.", "Degrees API|fr|Degrés API|de|Grad API|kt|.b.Deg API.e."),
    Local(105, "% sol-wt|kt|% .b.sol-wt.e.",
          "Percent Solids per Weight|fr|Pour-cent de solides en poids|de|Prozent Feststoffe nach Gewicht|kt|pa-sennto soriltuzu pa- wheito"),
    Local(106, "% sol-vol|kt|% .b.sol-vol.e.",
          "Percent Solids per Volume|fr|Pour-cent de solides en volume|de|Prozent Feststoffe nach Volumen|kt|pa-sennto soriltuzu pa- boryu-mu"),
    Local(107, "degBall|fr|°Ball|de|°Ball|kt|.b.degBall.e.", "Degrees Balling|fr|Degrés Balling|de|Grad Balling|kt|.b.Deg Balling.e."),
    Local(108, "proof/vol|kt|.b.proof/vol.e.",
          "Proof per Volume|fr|Proof par volume|de|Proof pro Volumen|kt|puru-fu pa- boryu-mu"),
    Local(109, "proof/mass|kt|.b.proof/mass.e.", "Proof per Mass|fr|Proof par masse|de|Proof pro Masse|kt|puru-fu pa- masu"),
    Local(110, "bush|kt|.b.bush.e.", "Bushels|fr|Boisseaux|de|Bushel|kt|bultusyeru"),
    Local(111, "Cuyd|fr|yd3|de|yd3|kt|.b.yd3.e.", "Cubic Yards|fr|Yards cubes|de|Kubikyard|kt|kyu-biltuku ya-do"),
    Local(112, "Cuft|fr|ft3|de|ft3|kt|.b.ft3.e.", "Cubic Feet|fr|Pieds cubes|de|Kubikfuß|kt|kyu-biltuku fwi-to"),
    Local(113, "Cuin|fr|in3|de|in3|kt|.b.in3.e.", "Cubic Inches|fr|Pouces cubes|de|Kubikzoll|kt|kyu-biltuku innti"),
    Local(120, "m/h|kt|.b.m/h.e.", "Meters per Hour|fr|Mètres par heure|de|Meter pro Stunde|kt|me-ta- pa- awa-"),
    Local(130, "Cuft/h|fr|ft3/h|de|ft3/h|kt|.b.ft3/h.e.",
          "Cubic Feet Per Hour|fr|Pieds cubes par heure|de|KubikFuß pro Stunde|kt|kyu-biltuku fwi-to pa- awa-"),
    Local(131, "Cum/min|fr|m3/min|de|m3/min|kt|.b.m3/min.e.",
          "Cubic Meters per Minute|fr|Mètres cubes par minute|de|Kubikmeter pro Minute|kt|kyu-biltuku me-ta- pa- minitu"),
    Local(132, "bbl/s|kt|.b.bbl/s.e.", "Barrels per Second|fr|Barils par seconde|de|Barrel pro Sekunde|kt|ba-reru pa- sekanndo"),
    Local(133, "bbl/min|kt|.b.bbl/min.e.", "Barrels per Minute|fr|Barils par minute|de|Barrel pro Minute|kt|ba-reru pa- minitu"),
    Local(134, "bbl/h|kt|.b.bbl/h.e.", "Barrels per Hour|fr|Barils par heure|de|Barrel pro Stunde|kt|ba-reru pa- awa-"),
    Local(135, "bbl/d|kt|.b.bbl/d.e.", "Barrels per Day|fr|Barils par jour|de|Barrel pro Tag|kt|ba-reru pa- dei"),
    Local(136, "gal/h|kt|.b.gal/h.e.", "Gallons per Hour|fr|Gallons par heure|de|Gallonen pro Stunde|kt|garonn pa- awa-"),
    Local(137, "Impgal/s|kt|.b.Impgal/s.e.",
          "Imperial Gallons per Second|fr|Gallons impériaux par seconde|de|Imperial-Gallonen pro Sekunde|kt|innperiaru garonn pa- sekanndo"),
    Local(138, "L/h|kt|.b.L/h.e.", "Liters per Hour|fr|Litres par heure|de|Liter pro Stunde|kt|riltutoru pa- awa-"),
    Local(150, "% Stm Qual|kt|% .b.Stm Qual.e.",
          "Percent Steam Quality|fr|Pour-cent qualité vapeur|de|Prozent Dampfqualität|kt|pa-sennto .b.Steam Quality.e."),
    Local(151, "ft.in16|kt|.b.ft.in16.e.",
          "Feet, Inches and Sixteenths|fr|Pieds, pouces et seizièmes|de|Fuß, Zoll und Sechzehntel|kt|fwi-to, innti, 16bunnno1"),
    Local(152, "Cuft/lb|fr|ft3/lb|de|ft3/lb|kt|.b.ft3/lb.e.",
          "Cubic Feet per Pound|fr|Pieds cubes par livre|de|Kubikfuß pro Pfund|kt|kyu-biltuku fwi-to pa- ponndo"),
    Local(153, "pF|kt|.b.pF.e.", "Picofarads|fr|Picofarads|de|Pikofarad|kt|pikofwarado"),
    Local(160, "% plato|kt|% .b.plato.e.", "Percent Plato|fr|Pour-cent Plato|de|Prozent Plato|kt|pa-sennto .b.Plato.e."),
    Local(235, "gal/d|kt|.b.gal/d.e.", "Gallons per Day|fr|Gallons par jour|de|Gallonen pro Tag|kt|garonn pa- dei"),
    Local(236, "hL|kt|.b.hL.e.", "Hectoliters|fr|Hectolitres|de|Hektoliter|kt|hekutoriltutoru"),
    Local(237, "MPa|kt|.b.MPa.e.", "Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"),
    Local(238, "inH2O @4DegC|fr|inH2O @4°C|de|inH2O @4°C|kt|.b.inH2O @4DegC.e.",
          "Inches of Water at 4 Degrees Celsius|fr|Pouces d'eau à 4°C|de|Inch Wassersäule bei 4°C|kt|innti suityuu .b.at 4 deg .e.serusiusu"),
    Local(239, "mmH2O @4DegC|fr|mmH2O @4°C|de|mmH2O @4°C|kt|.b.mmH2O @4DegC.e.",
          "Millimeters of Water at 4 Degrees Celsius|fr|Millimètres d'eau à 4°C|de|Millimeter Wassersäule bei 4°C|kt|mirime-ta- suityuu .b.at 4 deg .e.serusiusu"),
    Reserved(),
};

// ---- transfer functions, materials, alarm selection, write protection -----------------------

inline constexpr EntryDef kTransferFunctionCodeEntries[] = {
    Local(0, "Linear|fr|Linéaire|de|Linear|kt|rinia", "Linear|fr|Linéaire|kt|rinia"),
    Local(1, "Sq root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to",
          "Square root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"),
    Local(2, "Sq root to 3rd powr|fr|Rac carrée puiss 3|de|5Rad:3. Potenz|kt|3zi kinnzi",
          "Square Root to the Third Power|fr|Racine carrée à la puissance 3|de|Radiziert zur dritten Potenz|kt|sukuwhea ru-to 3zi kinnzi"),
    Local(3, "Sq root to 5th powr|fr|Rac carrée puiss 5|de|5Rad:5. Potenz|kt|5zi kinnzi",
          "Square Root to the Fifth Power|fr|Racine carrée à la puissance 5|de|Radiziert zur fünften Potenz|kt|sukuwhea ru-to 5zi kinnzi"),
    Local(4, "Spcl curve|fr|Courbe spéc|de|Sonderkurve|kt|supesyaru ka-bu",
          "Special curve|fr|Courbe spéciale|de|Sonderkurve|kt|supesyaru ka-bu"),
    Local(231, "Sq root+ spcl curve|fr|Rac carrée + cs|de|Radiz.+ Sonderkurve|kt|sukuwhea ru-to + supesyaru ka-bu",
          "Square Root Plus Special Curve|fr|Racine carrée plus courbe spéciale|de|Radiziert plus Sonderkurve|kt|sukuwhea ru-to purasu supesyaru ka-bu"),
    Local(232, "Sq R to 3rd P+SCurv|fr|R carrée p 3 + cs|de|Rad:3.Pot.+Sonderk.|kt|3zi kinnzi + supesyaru ka-bu",
          "Square Root to the Third Power Plus Special Curve|fr|Racine carrée à la puissance 3 plus courbe spéciale|de|Radiziert zur dritten Potenz plus Sonderkurve|kt|sukuwhea ru-to 3zi kinnzi purasu supesyaru ka-bu"),
    Local(233, "Sq R to 5th P+SC|fr|R carrée p 5 + cs|de|Rad:5.Pot.+Sondk|kt|5zi kinnzi + supesyaru ka-bu",
          "Square Root to the Fifth Power Plus Special Curve|fr|Racine carrée à la puissance 5 plus courbe spéciale|de|Radiziert zur fünften Potenz plus Sonderkurve|kt|sukuwhea ru-to 5zi kinnzi purasu supesyaru ka-bu"),
    Reserved(),
};

// Local values run from 0 to 26, then jump to 30 and 239, and Reserved() closes the table.
// TableLargestValue therefore returns 253, and material_code keeps its limit of 253 whatever Local
// values below 250 are added. A new row between 239 and the block must use 240 to 249. Using 250
// or more before Reserved() makes the check return -1.
inline constexpr EntryDef kMaterialCodeEntries[] = {
    Local(0, "Carbon Steel|fr|Acier carbone|de|Stahl|kt|ka-bonn suti-ru", "Carbon Steel|de|Stahl|kt|ka-bonn suti-ru"),
    Local(1, "304 SST|fr|Inox 304|de|Edelstahl 304|kt|304 .b.SST.e.",
          "304 Stainless Steel|de|Edelstahl 304|kt|304 sutennresu suti-ru"),
    Local(2, "316 SST|fr|Inox 316|de|Edelstahl 316|kt|316 .b.SST.e.",
          "316 Stainless Steel|de|Edelst. 316, 1.4401|kt|316 sutennresu suti-ru"),
    Local(3, "Hast-C|de|Hast-C|kt|hasuteroi-.b.C.e.", "Hastelloy C|kt|hasuteroi .b.C.e."),
    Local(4, "Monel|de|Monel|kt|moneru", "Monel|kt|moneru"),
    Local(5, "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru", "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru"),
    Local(6, "Titanium|fr|Titane|de|Titan|kt|titann", "Titanium|fr|Titane|de|Titan|kt|titann"),
    Local(7, "Pt-Ir|de|Pt-Ir|kt|haltukinn irizyuumu",
          "Platinum-Iridium|fr|Platine-iridium|de|Platin-Iridium|kt|haltukinn-irizyuumu"),
    Local(8, "Alloy 20|de|Alloy 20|kt|aroi 20", "Alloy 20|kt|aroi 20"),
    Local(9, "Co-Cr-Ni|de|Ko-Cr-Ni|kt|.b.Co-Cr-Ni.e.",
          "Cobalt-Chromium-Nickel|fr|Cobalt-chrome-nickel|de|Kobalt-Chrom-Nickel|kt|kobaruto-kuromu-niltukeru"),
    Local(10, "PTFE|de|PTFE|kt|.b.PTFE.e.", "PTFE(Teflon)|fr|PTFE(téflon)|kt|.b.PTFE(.e.tehuronn)"),
    Local(11, "Viton|de|Viton|kt|baitonn", "Viton|kt|baitonn"),
    Local(12, "Buna-N|de|Buna-N|kt|buna-.b.N.e.", "Buna-N|kt|buna-.b.N.e."),
    Local(13, "Ethyl-Prop|fr|Ethyl-prop|de|Ethyl-Prop|kt|etirenn puropirenn",
          "Ethyl-Prop|fr|Ethylène-propylène|kt|etirenn-puropirenn"),
    Local(14, "Urethane|fr|Uréthanne|de|Urethan|kt|uretann", "Urethane|fr|Uréthanne|de|Urethan|kt|uretann"),
    Local(15, "Gold/Monel|fr|Or/Monel|de|Gold/Monel|kt|kinnmeltuki moneru", "Gold|fr|Or|kt|kinn"),
    Local(16, "Tefzel|de|Tefzel|kt|tehuzeru", "Tefzel|kt|tehuzeru"),
    Local(17, "Ryton|de|Ryton|kt|raitonn", "Ryton|kt|raitonn"),
    Local(18, "Ceramic|fr|Céramique|de|Keramik|kt|seramiltuku", "Ceramic|fr|Céramique|de|Keramik|kt|seramiltuku"),
    Local(19, "316L|fr|Inox 316L|de|Edelst1.4404 316L|kt|316.b.L.e.",
          "316L Stainless Steel|fr|Acier inoxydable 316L|de|Edelst. 316L 1.4404|kt|316.b.L .e.sutennresu suti-ru"),
    Local(20, "PVC|de|PVC|kt|.b.PVC.e.", "PVC|kt|.b.PVC.e."),
    Local(21, "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrile Gummi|kt|nitoriru gomu",
          "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitril Gummi|kt|nitoriru gomu"),
    Local(22, "Kalrez|de|Kalrez|kt|karureltutu", "Kalrez|kt|karureltutu"),
    Local(23, "Inconel|de|Inconel|kt|innkoneru", "Inconel|kt|innkoneru"),
    Local(24, "Kynar|de|Kynar|kt|kaina-", "Kynar|kt|kaina-"),
    Local(25, "Al|de|Al|kt|aruminiumu", "Aluminum|fr|Aluminium|de|Aluminium|kt|aruminiumu"),
    Local(26, "Nickel|de|Nickel|kt|niltukeru", "Nickel|kt|niltukeru"),
    Local(30, "Hast-C276|de|Hast-C276|kt|hasuteroi-.b.C276.e.", "Hastelloy C 276|kt|hasuteroi .b.C 276.e."),
    Local(239, "Monel-400|de|Monel-400|kt|moneru-400", "Monel 400|kt|moneru 400"),
    Reserved(),
};

// Trace: Local(0) sets previous to 0, Local(1) to 1 and Local(239) to 239. Reserved() then passes
// with first 250 and sets 253, which matches the limit of alarm_selection_code. Each row here
// passes two strings, but TableLargestValue reads only the kind and value of a row, so text
// changes never affect the check.
inline constexpr EntryDef kAlarmSelectionCodeEntries[] = {
    Local(0, "Hi|fr|Haut|de|Hoch", "High|fr|Haut|de|Hoch|kt|hai"),
    Local(1, "Lo|fr|Bas|de|Tief", "Low|fr|Bas|de|Tief|kt|ro-"),
    Local(239, "Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti",
          "Hold Last Output Value|fr|Conserver la dernière valeur de sortie|de|Letzt.Wert Ausg.gehalt|kt|saigono syuturyokutiwo ho-rudo"),
    Reserved(),
};

// There are two Local rows, 0 and 1, followed by Reserved(). The result is 253, not 1, because the
// block counts as occupying values up to 253. Dropping the Reserved() row would change the result
// to 1. The limit of 253 on write_protect_code would then no longer match, and the static_assert
// would fail.
inline constexpr EntryDef kWriteProtectCodeEntries[] = {
    Local(0, "No|fr|Non|de|Nein|kt|.b.No.e.",
          "Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn"),
    Local(1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
          "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"),
    Reserved(),
};

// ---- manufacturer identification codes ------------------------------------------------------

inline constexpr EntryDef kCompanyIdentificationCodeEntries[] = {
    Local(1, "Acromag|kt|akuromagu"),
    Local(2, "Allen Bradley|kt|arenn buraltudore-"),
    Local(3, "Ametek|kt|ameteltuku"),
    Local(4, "Analog Devices|kt|anarogu debaisezu"),
    Local(5, "Bailey|kt|beiri-"),
    Local(6, "Beckman|kt|beltukumann"),
    Local(7, "Bell Microsensor|kt|beru maikurosennsa-"),
    Local(8, "Bourns|kt|bo-nnzu"),
    Local(9, "Bristol Babcock|kt|burisutoru babukoltuku"),
    Local(10, "Brooks Instrument|kt|burultukusu innsuturumennto"),
    Local(11, "Chessell|kt|tyeltuseru"),
    Local(12, "Combustion Engineering|kt|konnbasutyonn ennziniarinngu"),
    Local(13, "Daniel Industries|kt|danieru inndasutori-zu"),
    Local(14, "Delta|kt|deruta"),
    Local(15, "Dieterich Standard|kt|dhi-toriltuhi sutannda-do"),
    Local(16, "Dohrmann|kt|do-rumann"),
    Local(17, "Oskarlund|kt|.b.Oskarlund.e."),
    Local(18, "Fischer & Porter|kt|fwiltusya- anndo po-ta-"),
    Local(19, "Fisher Controls|kt|fwiltusya- konntoro-ruzu"),
    Local(20, "Foxboro|kt|fwoltukusuboro"),
    Local(21, "Fuji|kt|huzi"),
    Local(22, "Hartmann & Braun|kt|harutomann anndo buraunn"),
    Local(23, "Honeywell|kt|hanewheru"),
    Local(24, "ITT Barton|kt|.b.ITT .e.ba-tonn"),
    Local(25, "Kay Ray/Sensall|kt|keirei/sennso-ru"),
    Local(26, "Kent|kt|kennto"),
    Local(27, "Leeds & Northrup|kt|ri-zu anndo no-suraltupu"),
    Local(28, "Leslie|kt|resuri-"),
    Local(29, "M-System Co.|kt|emu sisutemu"),
    Local(30, "Measurex|kt|mezyareltukusu"),
    Local(31, "Micro Motion|kt|maikuro mo-syonn"),
    Local(32, "Moore Industries|kt|mu-a inndasutori-zu"),
    Local(33, "Moore Products|kt|mu-a purodakutu"),
    Local(34, "Ohkura Electric|kt|o-kura dennki"),
    Local(35, "Paine|kt|peinn"),
    Local(36, "Rochester Instrument Systems|kt|rotyesuta- innsuturumennto sisutemuzu"),
    Local(37, "Ronan|kt|ronann"),
    Local(38, "Rosemount|kt|ro-zumaunnto"),
    Local(39, "Sarasota Automation|kt|sarasota o-tome-syonn"),
    Local(40, "Schlumberger|kt|syurunnberuzye"),
    Local(41, "Sensall|kt|sennso-ru"),
    Local(42, "Siemens|kt|si-mennsu"),
    Local(43, "Camille Bauer|kt|kami-yu baua-"),
    Local(44, "Toshiba|kt|tousiba"),
    Local(45, "Transmation|kt|torannsume-syonn"),
    Local(46, "Rosemount Analytic|kt|ro-zumaunnto anarithiltuku"),
    Local(47, "Valmet|kt|barumeltuto"),
    Local(48, "Valtek|kt|baruteltuku"),
    Local(49, "Varec|kt|bareltuku"),
    Local(50, "Viatran|kt|biatorann"),
    Local(51, "Weed|kt|whi-do"),
    Local(52, "Westinghouse|kt|whesutinnguhausu"),
    Local(53, "Xomox|kt|zomoltukusu"),
    Local(54, "Yamatake|kt|yamatake"),
    Local(55, "Yokogawa|kt|yokogawa"),
    Local(56, "Nuovo Pignone|kt|nuo-vo pinyo-ne"),
    Local(57, "Promac|kt|puromaltuku"),
    Local(58, "Exac Corporation|kt|eguzaltuku ko-pore-syonn"),
    Local(59, "KDG Mobrey|kt|.b.KDG .e.mobure-"),
    Local(60, "Arcom Control Systems|kt|a-komu konntoro-ru sisutemuzu"),
    Local(61, "Princo|kt|purinnko"),
    Local(62, "Smar|kt|suma-ru"),
    Local(63, "Eckardt|kt|eltuka-to"),
    Local(64, "Measurement Technology|kt|mezyamennto tekunorozi-"),
    Local(65, "Applied System Technologies|kt|apuraido sisutemu tekunorozi-zu"),
    Local(66, "Samson|kt|samusonn"),
    Local(67, "Sparling Instruments|kt|supa-rinngu innsuturumenntu"),
    Local(68, "Fireye|kt|fwaiaai"),
    Local(69, "Krohne|kt|kuro-ne"),
    Local(70, "Betz|kt|beltutu"),
    Local(71, "Druck|kt|dorultuku"),
    Local(72, "SOR|kt|.b.SOR.e."),
    Local(73, "Elcon Instruments|kt|erukonn innsuturumenntu"),
    Local(74, "EMCO|kt|emuko"),
    Local(100, "Oval|kt|o-baru"),
    Reserved(),
};

// ---- burst mode, physical signaling, flags, operating mode, analog outputs ------------------

inline constexpr EntryDef kBurstModeControlCodeEntries[] = {
    Local(0, "Off|fr|Arrêt|de|Aus|kt|.b.Off.e."),
    Local(1, "On|fr|Marche|de|Ein|kt|.b.On.e."),
    Reserved(),
};

// Unlike the other tables here whose values start at 0, this one has no Reserved() row. Its
// largest value is therefore its last Local value, 2, which matches the limit of
// physical_signaling_codes. Adding Reserved() at the end would make the result 253 and require
// that limit to change too.
inline constexpr EntryDef kPhysicalSignalingCodesEntries[] = {
    Local(0, "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"),
    Local(1, "Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"),
    Local(2, "RS-485|fr|RS 485|kt|.b.RS-485.e."),
};

// Keyed by the bit value: device_flags imports its bit entries from here by mask.
inline constexpr EntryDef kFlagAssignmentEntries[] = {
    Local(1, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu",
          "Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor Feldgerät|kt|marutisennsa- fwi-rudodebaisu"),
    Local(2, "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"),
    Local(4, "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"),
};

// This table has a single row, Local(0), so TableLargestValue returns 0 and operating_mode_code
// carries a limit of 0. It is the only variable in the catalog below whose class is kDeviceClass
// rather than kLocalClass or kHartClass. The largest-value check never looks at classes, so that
// difference plays no part in it.
inline constexpr EntryDef kOperatingModeCodeEntries[] = {
    Local(0, "Normal|fr|Normal|kt|no-maru"),
};

// Values 1 to 4, with no Reserved() row, give a largest value of 4, which is the limit of
// analog_output_numbers_code. kFlagAssignmentEntries above also reaches 4, but through 1, 2 and 4,
// skipping 3. Both tables pass the same strict-ascending test, because gaps are allowed.
inline constexpr EntryDef kAnalogOutputNumbersCodeEntries[] = {
    Local(1, "AO1|fr|Sortie ana 1|de|Analogausgang 1|kt|.b.AO1.e.",
          "Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogusyuturyoku 1"),
    Local(2, "AO2|fr|Sortie ana 2|de|Analogausgang 2|kt|.b.AO2.e.",
          "Analog Output 2|fr|Sortie analogique 2|de|Analogausgang 2|kt|anarogusyuturyoku 2"),
    Local(3, "AO3|fr|Sortie ana 3|de|Analogausgang 3|kt|.b.AO3.e.",
          "Analog Output 3|fr|Sortie analogique 3|de|Analogausgang 3|kt|anarogusyuturyoku 3"),
    Local(4, "AO4|fr|Sortie ana 4|de|Analogausgang 4|kt|.b.AO4.e.",
          "Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogusyuturyoku 4"),
};


// ---- the table variables, in catalog order --------------------------------------------------

inline constexpr VariableDef kStandardTableVariables[] = {
    {.name = "unique_device_type_code", .type = TypeCode::Enumerated, .size = 1, .limit = 254,
     .entries = kUniqueDeviceTypeCodeEntries, .classes = {kHartClass}, .handling = HandlingKind::None},
    {.name = "rosemount_model_code", .type = TypeCode::Enumerated, .size = 1, .limit = 20,
     .entries = kRosemountModelCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "rosemount_analytical_model_code", .type = TypeCode::Enumerated, .size = 1, .limit = 11,
     .entries = kRosemountAnalyticalModelCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "kayray_model_code", .type = TypeCode::Enumerated, .size = 1, .limit = 15,
     .entries = kKayrayModelCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "micro_motion_model_code", .type = TypeCode::Enumerated, .size = 1, .limit = 21,
     .entries = kMicroMotionModelCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "units_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kUnitsCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "transfer_function_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kTransferFunctionCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "material_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kMaterialCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "alarm_selection_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kAlarmSelectionCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "write_protect_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kWriteProtectCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "company_identification_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kCompanyIdentificationCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "burst_mode_control_code", .type = TypeCode::Enumerated, .size = 1, .limit = 253,
     .entries = kBurstModeControlCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "physical_signaling_codes", .type = TypeCode::Enumerated, .size = 1, .limit = 2,
     .entries = kPhysicalSignalingCodesEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "flag_assignment", .type = TypeCode::Enumerated, .size = 1, .limit = 4,
     .entries = kFlagAssignmentEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
    {.name = "operating_mode_code", .type = TypeCode::Enumerated, .size = 1, .limit = 0,
     .entries = kOperatingModeCodeEntries, .classes = {kDeviceClass}, .handling = HandlingKind::None},
    {.name = "analog_output_numbers_code", .type = TypeCode::Enumerated, .size = 1, .limit = 4,
     .entries = kAnalogOutputNumbersCodeEntries, .classes = {kLocalClass}, .handling = HandlingKind::None},
};

// Every limit is the largest value its rows reach, and every table is in ascending order.
static_assert([] {
  // The lambda runs during compilation because static_assert needs a constant. This works because
  // TableLargestValue is constexpr and every table and the catalog are inline constexpr arrays.
  // Each variable's written limit is compared with the value computed from its own rows. Any of
  // these gives false and stops the build here: rows out of order, a foreign row kind, or a limit
  // left unchanged after a higher row is added.
  for (const VariableDef& v : kStandardTableVariables)
    if (v.limit != TableLargestValue(v.entries)) return false;
  // Reached only when all sixteen limits match their tables. A bad table yields -1 and no limit in
  // the catalog is -1, so a malformed table cannot pass this check by accident.
  return true;
}());

}  // namespace qvsmrw
