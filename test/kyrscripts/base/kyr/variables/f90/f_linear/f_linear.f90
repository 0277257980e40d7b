! f_linear: a two-dimensional integer array filled in linear order, for
! looking at Fortran arrays in the debugger's variable and array views.
!
! Build:  gfortran -g -O0 -o f_linear linear_fill.f90 f_linear.f90
program f_linear
  use linear_fill
  implicit none
  integer, parameter :: rows = 4, cols = 5
  integer :: iarr2d(rows, cols)
  integer :: total

  call fill_linear(iarr2d, rows, cols)
  total = sum(iarr2d)
  print '(a, i0)', 'sum of iarr2d: ', total
  print '(5i4)', transpose(iarr2d)
end program f_linear
