/*
 * Adapts a typed provider and view function to the type-erased WidgetConfiguration interface the
 * host calls. Gallery texts and families are set through chained setters after construction and
 * read back through the overrides. Every entry the provider produces, whether placeholder,
 * snapshot or timeline, goes through erase, which keeps its date beside a shared pointer to the
 * typed value. makeView casts that pointer back to Entry, so a view can only be made from an entry
 * this same configuration produced.
 */
#pragma once

#include "widgets/widgetkit/WidgetConfiguration.hpp"

#include <utility>

namespace WidgetKit {

// A widget configuration of a fixed kind that ties a typed provider to the view of its entries.
//
// `Provider` has placeholder(context) -> Entry, getSnapshot(context, completion(Entry)) and
// getTimeline(context, completion(Timeline<Entry>)); `Entry` has a `date` field; `Content` is called
// with (entry, environment, parent) and returns the view.
template <typename Provider, typename Entry, typename Content>
class StaticConfiguration final : public WidgetConfiguration {
public:
    StaticConfiguration(std::string kind, Provider provider, Content content)
        : kind_(std::move(kind)), provider_(std::move(provider)), content_(std::move(content))
    {
    }

    StaticConfiguration& configurationDisplayName(std::string text)
    {
        displayName_ = std::move(text);
        return *this;
    }
    StaticConfiguration& description(std::string text)
    {
        description_ = std::move(text);
        return *this;
    }
    StaticConfiguration& supportedFamilies(std::vector<WidgetFamily> families)
    {
        families_ = std::move(families);
        return *this;
    }

    const Provider& provider() const { return provider_; }

    std::string kind() const override { return kind_; }
    std::string displayName() const override { return displayName_; }
    std::string description() const override { return description_; }
    std::vector<WidgetFamily> supportedFamilies() const override { return families_; }

    AnyTimelineEntry placeholder(const TimelineProviderContext& context) const override
    {
        return erase(provider_.placeholder(context));
    }

    void getSnapshot(const TimelineProviderContext& context,
                     const std::function<void(AnyTimelineEntry)>& completion) const override
    {
        // The lambda holds completion by reference, which stays valid only because the provider
        // must call it before getSnapshot returns.
        provider_.getSnapshot(context, [&completion](Entry entry) { completion(erase(std::move(entry))); });
    }

    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(AnyTimeline)>& completion) const override
    {
        provider_.getTimeline(context, [&completion](Timeline<Entry> timeline) {
            AnyTimeline erased;
            // The policy passes through unchanged while each entry is moved, in order, into its
            // erased form: three entries in give three erased entries with the same dates.
            erased.policy = timeline.policy;
            erased.entries.reserve(timeline.entries.size());
            for (Entry& entry : timeline.entries) {
                erased.entries.push_back(erase(std::move(entry)));
            }
            completion(std::move(erased));
        });
    }

    QWidget* makeView(const AnyTimelineEntry& entry, const WidgetEnvironment& environment,
                      QWidget* parent) const override
    {
        // The cast is unchecked, so the entry's value must point at an Entry, as erase makes it.
        return content_(*static_cast<const Entry*>(entry.value.get()), environment, parent);
    }

private:
    static AnyTimelineEntry erase(Entry entry)
    {
        // The date is copied out before the entry is moved into the shared value.
        const Heliq::Date date = entry.date;
        return AnyTimelineEntry {date, std::make_shared<const Entry>(std::move(entry))};
    }

    std::string kind_;
    Provider provider_;
    Content content_;
    std::string displayName_;
    std::string description_;
    std::vector<WidgetFamily> families_;
};

} // namespace WidgetKit
