/*
 * Base behaviour of the instance handler; instanceXform reports the instance's own transform as
 * the host gives it.
 */
#include "q7RhinoInstanceHandler.h"

#include <stdexcept>

void Q7RhinoInstanceHandler::exportInstanceDefinition(const CRhinoInstanceDefinition&)
{
    throw std::runtime_error("Q7RhinoInstanceHandler::exportInstanceDefinition: NOT IMPLEMENTED!");
}

void Q7RhinoInstanceHandler::exportInstance(const CRhinoInstanceObject&)
{
    throw std::runtime_error("Q7RhinoInstanceHandler::exportInstance: NOT IMPLEMENTED!");
}

ON_Xform Q7RhinoInstanceHandler::instanceXform(const CRhinoInstanceObject& instance) { return instance.InstanceXform(); }
