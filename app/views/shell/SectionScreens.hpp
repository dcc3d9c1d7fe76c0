#pragma once

#include "app/views/shell/AppSection.hpp"

class QWidget;

namespace Orvessa {

class AppStore;

// The screen of a sidebar section, created afresh each time the section is chosen.
QWidget* makeSectionScreen(AppSection section, AppStore& store, QWidget* parent);

// The content of the settings window.
QWidget* makeSettingsScreen(AppStore& store, QWidget* parent);

} // namespace Orvessa
