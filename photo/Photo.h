#pragma once

// The cut-photo dialog, shown modally.
void ShowPhotoOk();
