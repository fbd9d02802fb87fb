#pragma once

/** The editor's current size, shared by every control, look and graph component of the process.
    Every drawing size is a design size multiplied by `scale`. Two editors open at the same time
    share it: the one sized last sets it. Read and written on the message thread.
*/
struct GuiScale
{
    /** Editor height in pixels divided by the design height 446; always above 0. */
    float scale = 1.0f;

    /** Spacing in pixels between switch segments and around the zoom label; always 1.0. */
    float gap = 1.0f;

    /** Takes the scale from the editor's height. A height of 0 or below (an editor that is still
        being built) is ignored and the last scale kept: a scale of 0 would make dash lengths 0,
        and dashing a stroke with them never ends. */
    void setFromEditorHeight (int height);

    /** The editor's design height in pixels. */
    static constexpr float designHeight = 446.0f;
};

/** The process's GuiScale, created with scale 1 and gap 1 on first use. */
GuiScale& getGuiScale();
