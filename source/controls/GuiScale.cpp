/*
 * Turns the editor's height into the shared drawing scale: 669 gives 1.5.
 */
#include "GuiScale.h"

void GuiScale::setFromEditorHeight (int height)
{
    if (height <= 0)
        return;

    scale = (float) height / designHeight;
    gap = 1.0f;
}

GuiScale& getGuiScale()
{
    static GuiScale guiScale;
    return guiScale;
}
