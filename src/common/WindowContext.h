#pragma once

#include <functional>

class Prompts;

// What the program hands every window: message boxes and the save-file chooser, and the About
// box that the Help menus open. Windows never see the program itself.
struct WindowContext
{
    Prompts &prompts;
    std::function<void()> showAbout;
};
