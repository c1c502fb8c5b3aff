// The collections, in catalog order: the 32 linearization points, the primary value, DTMData.
#pragma once

#include <optional>

#include "model/defs.hpp"

namespace qvsmrw {

// Point n pairs x_n with y_n; n is the collection's own number (xy07 -> x_7, y_7).
inline constexpr MemberDef kXyMembers[] = {
    {"X", Family("x_", 1, 32), "LEVEL |049FUELLST."},
    {"Y", Family("y_", 1, 32), "VOLUME|049VOLUMEN"},
};

// Binds the device's own variables to the standard roles of the primary value.
inline constexpr MemberDef kPrimaryValueMembers[] = {
    {"DIGITAL_UNITS", Name("vha3_unit_after_lin"), "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {"DIGITAL_VALUE", Name("vh00_measured_parameter")},
    {"ANALOG_VALUE", Name("output_current"), "AO|fr|AO|de|Analogausgang|kt|.b.AO.e."},
    {"PERCENT_RANGE", Name("percent_range"), "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi"},
    {"SENSOR_UNITS", Name("sensor_unit"), "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
    {"UPPER_SENSOR_LIMIT", Name("sensor_upper_limit"), "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
    {"LOWER_SENSOR_LIMIT", Name("sensor_lower_limit"), "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
    {"MINIMUM_SPAN", Name("sensor_minimum_span"), "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"},
    {"SENSOR_SERIAL_NUMBER", Name("sensor_serial_number"),
     "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e."},
    {"ALARM_CODE", Name("vh81_safety_alarm"), "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
    {"TRANSFER_FUNCTION", Name("output_transfer_function"),
     "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
    {"RANGE_UNITS", Name("vha3_unit_after_lin"), "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
    {"UPPER_RANGE_VALUE", Name("vh06_scaling_20ma"), "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
    {"LOWER_RANGE_VALUE", Name("vh05_scaling_4ma"), "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
    {"DAMPING_VALUE", Name("vh04_output_damping"), "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
};

inline constexpr MemberDef kDtmDataMembers[] = {
    {"TAG", Name("tag")},
    {"ADDRESSNr", Name("polling_address")},
};

inline constexpr CollectionDef kCollections[] = {
    {Family("xy", 1, 32, 2), std::nullopt, kXyMembers},
    {Name("var_collection_level"), "Lvl|fr|Niveau|de|Füllstand|kt|reberu", kPrimaryValueMembers},
    {Name("DTMData"), std::nullopt, kDtmDataMembers},
};

// The catalog registers 34: xy01..xy32, var_collection_level, DTMData.
constexpr int CollectionCount() {
  int n = 0;
  for (const CollectionDef& c : kCollections) n += !c.name.family ? 1 : c.name.last - c.name.first + 1;
  return n;
}

static_assert(std::size(kCollections) == 3);
static_assert(CollectionCount() == 34);
static_assert(std::size(kPrimaryValueMembers) == 15);

}  // namespace qvsmrw
