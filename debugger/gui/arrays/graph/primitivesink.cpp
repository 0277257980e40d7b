/*
 * Forwards each sink call unchanged to its immediate-mode OpenGL function, so a context must be
 * current and vertices belong between begin and end.
 */
#include "debugger/gui/arrays/graph/primitivesink.h"

#include <GL/gl.h>

void ImmediateModeSink::begin(unsigned int mode)
{
    glBegin(GLenum(mode));
}

void ImmediateModeSink::end()
{
    glEnd();
}

void ImmediateModeSink::color(float red, float green, float blue)
{
    glColor3f(red, green, blue);
}

void ImmediateModeSink::normal(float x, float y, float z)
{
    glNormal3f(x, y, z);
}

void ImmediateModeSink::vertex(float x, float y, float z)
{
    glVertex3f(x, y, z);
}
