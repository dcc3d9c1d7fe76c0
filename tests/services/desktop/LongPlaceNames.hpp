#pragma once

// The longest place names of the shipped gazetteer, for the tests of the screens and widgets that show a
// place's name. Found once among its 200,000 places by the name a search gives them ("locality, region,
// country"): the five longest in letters, which are also the five widest in a proportional font; the
// longest run of hyphen-joined words; the longest word, wider than some of the lines a name gets; and two
// everyday ones.
#include "services/desktop/Gazetteer.hpp"

#include <QFontMetricsF>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace long_place_names {

struct LongPlace {
    const char* query;
    double latitude;
    double longitude;
};

inline const std::vector<LongPlace>& places()
{
    static const std::vector<LongPlace> all {
        {"Sv. Trojica v Slov. Goricah", 46.57667, 15.87694},
        {"Poselok Turisticheskogo pansionata \"Klyazminskoe vodohranilische\"", 55.99507, 37.67199},
        {"Ricardo Mazón Guerrero (Colonia Baja California el Polvorín)", 32.24054, -115.10419},
        {"Valle Huejúcar (Fraccionamiento Popular) [Fraccionamiento]", 21.83111, -102.75028},
        {"Mosynopolis, Maximianopolis, Μαξιμιανούπολις", 41.12863, 25.32546},
        {"Saint-Remy-en-Bouzemont-Saint-Genest-et-Isson", 48.63333, 4.65},
        {"Staronizhestebliyevskaya", 45.38315, 38.44304},
        {"Santa Cruz de la Sierra", -17.78629, -63.18117},
        {"Springfield Gardens", 40.66312, -73.76221},
    };
    return all;
}

// The places as the shipped gazetteer finds them, countries named in `locale` ("en_US", "id_ID").
inline std::vector<platform::Placemark> placemarks(const std::string& locale)
{
    const platform::Gazetteer gazetteer(ORVESSA_SOURCE_DIR "/app/resources/Gazetteer.bin");
    std::vector<platform::Placemark> found;
    for (const LongPlace& place : places()) {
        bool seen = false;
        for (platform::Placemark& mark : gazetteer.search(place.query, locale)) {
            if (std::fabs(mark.latitude.value_or(0) - place.latitude) < 1e-4
                && std::fabs(mark.longitude.value_or(0) - place.longitude) < 1e-4) {
                found.push_back(std::move(mark));
                seen = true;
                break;
            }
        }
        EXPECT_TRUE(seen) << "the gazetteer no longer has " << place.query;
    }
    return found;
}

// Whether `shown` is the whole `name`, or a beginning of it that ends between two words, followed by "…".
// A word is cut only when the name's first word and the ellipsis are wider than the line (`width`, in the
// font of `metrics`): then nothing short of cutting it fits.
inline bool wholeOrCutAtWord(const QString& shown, const QString& name, const QFontMetricsF& metrics, qreal width)
{
    if (shown == name) {
        return true;
    }
    const QChar ellipsis(0x2026);
    if (!shown.endsWith(ellipsis)) {
        return false;
    }
    const QString kept = shown.chopped(1);
    const qsizetype end = kept.size();
    if (end == 0 || end >= name.size() || !name.startsWith(kept)) {
        return false;
    }
    if (!(name.at(end - 1).isLetterOrNumber() && name.at(end).isLetterOrNumber())) {
        return true;
    }
    qsizetype firstWord = 0;
    while (firstWord < name.size() && name.at(firstWord).isLetterOrNumber()) {
        ++firstWord;
    }
    return end < firstWord && metrics.horizontalAdvance(name.left(firstWord) + ellipsis) > width;
}

} // namespace long_place_names
