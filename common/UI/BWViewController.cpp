#include "BWViewController.h"

BWViewController::~BWViewController() = default;
