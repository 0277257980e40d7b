#pragma once

// The project files pictures (file kinds, folders, the find button and the
// symbol kinds) live in the program's resources under ":/fileSelector/"
// and ":/symbols/"; this makes them available. Safe to call often.
void initProjectFilesIcons();
