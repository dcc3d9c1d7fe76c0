/*
 * Implements the locale services on top of ICU: plural categories, writing direction, numbers in a
 * locale's digits, and substring search that ignores case and accents. UTF-8 text is turned into
 * ICU strings with unicode() and back with utf8(). Plural rules and integer formatters are built
 * once per locale identifier in a mutex-guarded cache shared by all threads and handed out by
 * pointer. Decimal formatters are built on every call, and string searches are kept per thread and
 * per locale. ICU failures come back as fallback answers: "other", plain decimal digits, nullopt
 * or false.
 */
#include "platform/calendar/LocaleServices.hpp"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

namespace platform {

namespace {

// The one table both conversions read. allCases returns its entries in this order, so reordering
// them changes that list.
constexpr std::array<std::pair<PluralCategory, std::string_view>, 6> pluralNames{{
    {PluralCategory::zero, "zero"},
    {PluralCategory::one, "one"},
    {PluralCategory::two, "two"},
    {PluralCategory::few, "few"},
    {PluralCategory::many, "many"},
    {PluralCategory::other, "other"},
}};

// The copy into std::string gives ICU the NUL-terminated text it needs, since a string_view need
// not end in NUL.
icu::Locale makeLocale(std::string_view identifier) { return icu::Locale(std::string(identifier).c_str()); }

icu::UnicodeString unicode(std::string_view text)
{
    // ICU replaces ill-formed UTF-8 sequences during the conversion instead of failing.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Plural rules and number formatters are immutable once built and safe to share between threads;
// building them reads locale data, so each locale's are built once.
template <typename T, typename Make>
const T* cached(std::string_view identifier, Make make)
{
    // Being static locals of a template, there is one mutex and one map per T, so plural rules and
    // number formatters have separate caches. std::less<> lets find take the string_view without
    // first building a std::string.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<T>, std::less<>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(identifier); it != cache.end()) return it->second.get();
    // Unbounded input must not grow the cache without limit; locales in use are few.
    if (cache.size() > 256) cache.clear();
    // make may return nullptr, as pluralCategory's builder does when ICU fails. That null is
    // cached like any result, so every later call for the same identifier gets null again until
    // the cache is cleared.
    std::unique_ptr<T> made = make(makeLocale(identifier));
    const T* result = made.get();
    cache.emplace(std::string(identifier), std::move(made));
    return result;
}

} // namespace

// A linear scan of the six entries. The final "other" is reached only for a value outside the
// enum's named cases.
std::string rawValue(PluralCategory category)
{
    for (const auto& [value, name] : pluralNames)
        if (value == category) return std::string(name);
    return "other";
}

// The match is exact and case-sensitive, so "One" or " one" gives nullopt.
template <> std::optional<PluralCategory> fromRawValue<PluralCategory>(std::string_view text)
{
    for (const auto& [value, name] : pluralNames)
        if (name == text) return value;
    return std::nullopt;
}

template <> std::vector<PluralCategory> allCases<PluralCategory>()
{
    std::vector<PluralCategory> result;
    for (const auto& entry : pluralNames) result.push_back(entry.first);
    return result;
}

PluralCategory pluralCategory(std::int64_t count, std::string_view localeIdentifier)
{
    const icu::PluralRules* rules = cached<icu::PluralRules>(localeIdentifier, [](const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(locale, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    });
    // Null here means PluralRules::forLocale failed for this identifier.
    if (!rules) return PluralCategory::other;
    // ICU answers with a keyword string. Any keyword outside the six table names maps to other.
    const std::string keyword = utf8(rules->select(static_cast<double>(count)));
    return fromRawValue<PluralCategory>(keyword).value_or(PluralCategory::other);
}

// Nothing is cached here; the locale is built on every call and ICU judges direction from its
// likely script, so "ar" gives true.
bool isRightToLeft(std::string_view localeIdentifier) { return makeLocale(localeIdentifier).isRightToLeft(); }

std::string integerText(std::int64_t value, std::string_view localeIdentifier)
{
    using namespace icu::number;
    // The builder always returns an object, so formatter is never null. ICU failures appear only
    // in the status of formatInt.
    const LocalizedNumberFormatter* formatter =
        cached<LocalizedNumberFormatter>(localeIdentifier, [](const icu::Locale& locale) {
            // With grouping off, 1446 comes out as "1446" rather than "1,446", while the digits
            // still follow the locale's numbering system.
            return std::make_unique<LocalizedNumberFormatter>(
                NumberFormatter::withLocale(locale).grouping(UNUM_GROUPING_OFF));
        });
    UErrorCode status = U_ZERO_ERROR;
    // Both formatInt and toString write to the same status, so one check covers a failure in
    // either step.
    const icu::UnicodeString text = formatter->formatInt(value, status).toString(status);
    // The fallback text uses ASCII decimal digits.
    if (U_FAILURE(status)) return std::to_string(value);
    return utf8(text);
}

std::optional<std::string> decimalText(double value, int fractionDigits, std::string_view localeIdentifier)
{
    // NaN, infinities and digit counts outside 0 to 20 are turned away before ICU is touched.
    if (!std::isfinite(value) || fractionDigits < 0 || fractionDigits > 20) return std::nullopt;
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    // A formatter is built for each call because the precision varies. With half-even rounding and
    // 0 digits, 2.5 gives "2" and 3.5 gives "4".
    const icu::UnicodeString text = NumberFormatter::withLocale(makeLocale(localeIdentifier))
                                        .precision(Precision::fixedFraction(fractionDigits))
                                        .roundingMode(UNUM_ROUND_HALFEVEN)
                                        .formatDouble(value, status)
                                        .toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf8(text);
}

bool localizedStandardContains(std::string_view text, std::string_view query, std::string_view localeIdentifier)
{
    // An empty text or query returns false before any ICU object is built.
    if (query.empty() || text.empty()) return false;
    // A search holds a collator and the pattern's collation elements; both cost far more to build than
    // a search takes, and neither may be shared between threads. So each thread keeps one search per
    // locale and only swaps the pattern (rarely: a list is searched for one query) and the text.
    struct Searcher {
        std::unique_ptr<icu::RuleBasedCollator> collator;
        std::unique_ptr<icu::StringSearch> search;
        std::string pattern;
    };
    // Being thread_local, each thread has its own map and needs no lock. The whole map is dropped
    // once it holds 16 locales and one more is needed.
    thread_local std::map<std::string, Searcher, std::less<>> searchers;
    auto it = searchers.find(localeIdentifier);
    // On first use for a locale, the search is built with this call's query and text. The query is
    // recorded in pattern, so the setPattern branch below is skipped.
    if (it == searchers.end()) {
        if (searchers.size() >= 16) searchers.clear();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(makeLocale(localeIdentifier), status));
        // StringSearch needs a RuleBasedCollator. When creation fails or gives another collator
        // class, nothing is cached, so the next call tries again.
        if (U_FAILURE(status) || !dynamic_cast<icu::RuleBasedCollator*>(made.get())) return false;
        Searcher searcher;
        searcher.collator.reset(static_cast<icu::RuleBasedCollator*>(made.release()));
        // Primary strength: letters count, case and accents do not.
        searcher.collator->setStrength(icu::Collator::PRIMARY);
        searcher.search = std::make_unique<icu::StringSearch>(unicode(query), unicode(text),
                                                              searcher.collator.get(), nullptr, status);
        // A searcher that failed to build is dropped rather than stored, so the next call rebuilds
        // it.
        if (U_FAILURE(status)) return false;
        searcher.pattern = std::string(query);
        it = searchers.emplace(std::string(localeIdentifier), std::move(searcher)).first;
    }
    Searcher& searcher = it->second;
    UErrorCode status = U_ZERO_ERROR;
    // Comparing with the stored pattern avoids recomputing collation elements when the query has
    // not changed.
    if (searcher.pattern != query) {
        searcher.search->setPattern(unicode(query), status);
        if (U_FAILURE(status)) {
            searchers.erase(it); // start afresh next time rather than search with a half-set pattern
            return false;
        }
        searcher.pattern = std::string(query);
    }
    // The text is set on every call, including the first, where it repeats the text already given
    // to the constructor.
    searcher.search->setText(unicode(text), status);
    if (U_FAILURE(status)) return false;
    // first gives the offset of the earliest match or USEARCH_DONE. Any match at all makes the
    // answer true.
    const int32_t found = searcher.search->first(status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

} // namespace platform
