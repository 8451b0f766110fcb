#pragma once
// The Information view: what an item of the tree or of a list is, written into a text pane.

#include "core/item_set.h"

#include <span>
#include <string_view>

namespace quenby {

class TextPane;

// The activity view's captions are those of the Easy page's labels, in the loaded language.
struct InformationCaption {
    std::string_view control;
    std::string_view english;
};
inline constexpr InformationCaption INFO_LOCOMOTIVE { "Label12", "Locomotive" };
inline constexpr InformationCaption INFO_CONSIST { "Label14", "Consist" };
inline constexpr InformationCaption INFO_STARTING_AT { "Label22", "Starting at" };
inline constexpr InformationCaption INFO_STARTING { "Label18", "Starting" };
inline constexpr InformationCaption INFO_HEADING_TOWARDS { "Label20", "Heading towards" };
inline constexpr InformationCaption INFO_SEASON { "SeasonLbl", "Season" };
inline constexpr InformationCaption INFO_WEATHER { "WeatherLbl", "Weather" };
inline constexpr InformationCaption INFO_DIFFICULTY { "DifficultyLevelLbl", "Difficulty Level" };
inline constexpr InformationCaption INFO_DURATION { "DurationLbl", "Duration" };
inline constexpr InformationCaption INFORMATION_CAPTIONS[]
    = { INFO_LOCOMOTIVE, INFO_CONSIST, INFO_STARTING_AT, INFO_STARTING, INFO_HEADING_TOWARDS,
          INFO_SEASON, INFO_WEATHER, INFO_DIFFICULTY, INFO_DURATION };

// Replaces the pane's text with the view of the item; headings, global settings, services and
// traffic have none. Text read from the simulator's files is shown as plain text.
void ShowItemInformation(const ItemSet& item, TextPane* pane);
// The deferred view (ShellState's PendingInfo): asked for with a copy of the item, forgotten by
// ClearPendingItemInfo and by every view written, and shown by the main timer's
// ShowPendingItemInformation when both the item and the pane are set.
void SetPendingItemInfo(const ItemSet& item, TextPane* pane);
void ClearPendingItemInfo();
void ShowPendingItemInformation();

} // namespace quenby
