// Text and plural lookups in the shipped translation tables, as every screen redraw makes them.

#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Localization/CoreResourceBundle.hpp"
#include "PrayerCore/Localization/Translations.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;

static void textLookupTranslated(benchmark::State& state)
{
    const AppLanguage language = AppLanguage::indonesian();
    language.text("Fajr");  // builds the table once, outside the measurement
    for (auto _ : state) {
        benchmark::DoNotOptimize(language.text("Hijri dates change at Maghrib. Calculated dates may differ from local "
                                               "moon-sighting announcements."));
    }
}
BENCHMARK(textLookupTranslated);

static void textLookupWithPlaceholder(benchmark::State& state)
{
    const AppLanguage language = AppLanguage::indonesian();
    // Supplies the value that replaces {place} in the looked-up text.
    const TextArguments arguments { { "place", "Bandung" } };
    // The same warm-up as above, so the table is built before timing starts.
    language.text("Fajr");
    for (auto _ : state) {
        benchmark::DoNotOptimize(language.text("Remove {place} from saved locations", arguments));
    }
}
BENCHMARK(textLookupWithPlaceholder);

static void textLookupMissingKey(benchmark::State& state)
{
    const AppLanguage language = AppLanguage::indonesian();
    language.text("Fajr");
    for (auto _ : state) {
        // Times the path where no table holds the key.
        benchmark::DoNotOptimize(language.text("A text that no table holds"));
    }
}
BENCHMARK(textLookupMissingKey);

static void pluralLookup(benchmark::State& state)
{
    const AppLanguage language = AppLanguage::english();
    language.text("Fajr");
    // count++ % 60 cycles the counts from 0 to 59, so the lookups pass through zero, one and many,
    // not one fixed count.
    std::int64_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(language.plural("duration.minutes", count++ % 60));
    }
}
BENCHMARK(pluralLookup);

static void pluralLookupWithArgumentFallingBackToEnglish(benchmark::State& state)
{
    // "ar" has no translation: the lookup checks it, then takes the English entry.
    const AppLanguage language("ar");
    const TextArguments arguments { { "prayer", "Asr" } };
    // The warm-up runs here too, so the fallback lookup is timed against a table that is already
    // built.
    language.text("Fajr");
    for (auto _ : state) {
        // Count 10 with a prayer argument exercises the plural choice and the substitution
        // together.
        benchmark::DoNotOptimize(language.plural("advance.reminder", 10, arguments));
    }
}
BENCHMARK(pluralLookupWithArgumentFallingBackToEnglish);

static void loadTranslationTable(benchmark::State& state)
{
    // There is no warm-up here, because building the table is itself what each iteration measures.
    const Bundle& bundle = coreResourceBundle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadTranslations(bundle));
    }
}
BENCHMARK(loadTranslationTable)->Unit(benchmark::kMicrosecond);
