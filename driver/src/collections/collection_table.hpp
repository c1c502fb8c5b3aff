// The collections, in catalog order: the 32 linearization points, the primary value, DTMData.
#pragma once

#include <optional>

#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

// Point n pairs x_n with y_n; n is the collection's own number (xy07 -> x_7, y_7).
inline constexpr MemberDef kXyMembers[] = {
    {.name = "X", .variable = Family("x_", 1, 32), .description = "LEVEL |049FUELLST."},
    {.name = "Y", .variable = Family("y_", 1, 32), .description = "VOLUME|049VOLUMEN"},
};

// Binds the device's own variables to the standard roles of the primary value.
inline constexpr MemberDef kPrimaryValueMembers[] = {
    {.name = "DIGITAL_UNITS",
     .variable = Name("vha3_unit_after_lin"),
     .description = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {.name = "DIGITAL_VALUE", .variable = Name("vh00_measured_parameter")},
    {.name = "ANALOG_VALUE",
     .variable = Name("output_current"),
     .description = "AO|fr|AO|de|Analogausgang|kt|.b.AO.e."},
    {.name = "PERCENT_RANGE",
     .variable = Name("percent_range"),
     .description = "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi"},
    {.name = "SENSOR_UNITS",
     .variable = Name("sensor_unit"),
     .description = "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
    {.name = "UPPER_SENSOR_LIMIT",
     .variable = Name("sensor_upper_limit"),
     .description = "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
    {.name = "LOWER_SENSOR_LIMIT",
     .variable = Name("sensor_lower_limit"),
     .description = "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
    {.name = "MINIMUM_SPAN",
     .variable = Name("sensor_minimum_span"),
     .description = "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"},
    {.name = "SENSOR_SERIAL_NUMBER",
     .variable = Name("sensor_serial_number"),
     .description = "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e."},
    {.name = "ALARM_CODE",
     .variable = Name("vh81_safety_alarm"),
     .description = "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
    {.name = "TRANSFER_FUNCTION",
     .variable = Name("output_transfer_function"),
     .description = "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
    {.name = "RANGE_UNITS",
     .variable = Name("vha3_unit_after_lin"),
     .description = "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
    {.name = "UPPER_RANGE_VALUE",
     .variable = Name("vh06_scaling_20ma"),
     .description = "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
    {.name = "LOWER_RANGE_VALUE",
     .variable = Name("vh05_scaling_4ma"),
     .description = "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
    {.name = "DAMPING_VALUE",
     .variable = Name("vh04_output_damping"),
     .description = "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
};

// This plain collection has two members and no descriptions, binding TAG to the tag variable and
// ADDRESSNr to polling_address. It is built with n = 0, and since neither member is a family, its
// references are the plain variable names.
inline constexpr MemberDef kDtmDataMembers[] = {
    {.name = "TAG", .variable = Name("tag")},
    {.name = "ADDRESSNr", .variable = Name("polling_address")},
};

// Row order is the catalog order that feeds CollectionNames and its lookup table. The family row
// stands for the 32 names xy01 through xy32, and BuildCollection is called with each one's number
// n, which MemberName applies to the x_ and y_ member families. Both member families span the same
// 1..32 range as the xy family, so every point number lies within them. A label of std::nullopt
// makes BuildCollection leave the label unset, so only the primary-value collection gets one. The
// xy_table array in the array table references this same family range as collection elements.
inline constexpr CollectionDef kCollections[] = {
    {.name = Family("xy", 1, 32, 2), .label = std::nullopt, .members = kXyMembers},
    {.name = Name("var_collection_level"),
     .label = "Lvl|fr|Niveau|de|Füllstand|kt|reberu",
     .members = kPrimaryValueMembers},
    {.name = Name("DTMData"), .label = std::nullopt, .members = kDtmDataMembers},
};

// The collection names in catalog order (xy01..xy32 expanded), with their lookup table.
inline constexpr auto kCollectionNameRanges = RowNames(kCollections);
using CollectionNames = ExpandedNames<kCollectionNameRanges>;

}  // namespace qvsmrw
