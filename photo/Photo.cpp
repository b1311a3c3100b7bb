#include "photo/Photo.h"

void ShowPhotoOk() {}
