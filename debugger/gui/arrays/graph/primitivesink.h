#pragma once

// Where the data surfaces send their geometry: one begin/end pair per
// surface with a colour, normals and vertices in between, the calls of
// immediate-mode OpenGL. The view draws through ImmediateModeSink, which
// passes each call to OpenGL in the current context; anything else that
// wants the geometry (a check of what a frame would draw) takes the same
// calls.

class PrimitiveSink
{
public:
    virtual ~PrimitiveSink() = default;
    // `mode` is GL_POINTS, GL_LINES or GL_QUADS.
    virtual void begin(unsigned int mode) = 0;
    virtual void end() = 0;
    virtual void color(float red, float green, float blue) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void vertex(float x, float y, float z) = 0;
};

// glBegin, glEnd, glColor3f, glNormal3f and glVertex3f.
class ImmediateModeSink final : public PrimitiveSink
{
public:
    void begin(unsigned int mode) override;
    void end() override;
    void color(float red, float green, float blue) override;
    void normal(float x, float y, float z) override;
    void vertex(float x, float y, float z) override;
};
