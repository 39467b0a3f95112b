#pragma once

// What the library knows of a colour well (a widget that shows a colour and
// can hand it to the colour panel): whether it is the active one, whose
// colour the panel edits. Colour-well widgets implement it.
class BWColorWell
{
public:
    virtual ~BWColorWell() = default;
    virtual bool isActive() const = 0;
};
