#pragma once
// The user's screen permissions, read once per showing of a list or opening of a detail form.
struct FormPermissions {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// One query on Database1 of the three server functions; a flag is set only when its value is
// exactly 1 (null, 0 or anything else allows the action). A failing statement raises.
FormPermissions LerPermissoes();
