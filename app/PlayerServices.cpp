/*
 * Defines the one shared instance, with null devices until it is filled.
 */
#include "app/PlayerServices.h"

PlayerServices Services;
