// Placeholder until the form resource lands.
#include "installer/main_form.h"

std::unique_ptr<TSaveObject> ReadMainFormResource(void* owner) { return std::make_unique<TSaveObject>(owner); }
