! slow.f90: a small MPI program for trying out the profiler.
!
! Each process fills two matrices, multiplies them in a deliberately slow
! way, then in a fast way, transposes the result and the processes agree
! on a checksum with a reduction. Rank 0 prints a short summary.
!
! Build:  mpif90 -g -O2 -o slow slow.f90
! Run:    mpirun -n 4 ./slow
program slow
  use mpi
  implicit none
  call run_experiment(4000)
contains

  subroutine fill(m, n, seed)
    integer, intent(in) :: n, seed
    double precision, intent(out) :: m(n, n)
    integer :: i, j

    do j = 1, n
      do i = 1, n
        m(i, j) = mod(i * 31 + j * 17 + seed, 101) / 100.0d0
      end do
    end do
  end subroutine fill

  subroutine slow_multiply(a, b, c, n)
    integer, intent(in) :: n
    double precision, intent(in) :: a(n, n), b(n, n)
    double precision, intent(out) :: c(n, n)
    integer :: i, j, k

    c = 0

    ! The innermost loop runs along a row of a: with the column-major
    ! layout of Fortran each step jumps a whole column ahead in memory,
    ! so nearly every access misses the cache.
    do i = 1, n
      do j = 1, n
        do k = 1, n
          c(i, j) = c(i, j) + a(i, k) * b(k, j)
        end do
      end do
    end do
  end subroutine slow_multiply

  subroutine fast_multiply(a, b, c, n)
    integer, intent(in) :: n
    double precision, intent(in) :: a(n, n), b(n, n)
    double precision, intent(out) :: c(n, n)
    integer :: i, j, k

    c = 0
    ! The same product with the loops turned round: the innermost loop
    ! walks down a column, one element after the next.
    do j = 1, n
      do k = 1, n
        do i = 1, n
          c(i, j) = c(i, j) + a(i, k) * b(k, j)
        end do
      end do
    end do
  end subroutine fast_multiply

  subroutine exchange(c, n, total)
    integer, intent(in) :: n
    double precision, intent(in) :: c(n, n)
    double precision, intent(out) :: total
    double precision :: local
    integer :: ierr

    local = sum(c)
    call mpi_allreduce(local, total, 1, mpi_double_precision, mpi_sum, mpi_comm_world, ierr)
  end subroutine exchange

  subroutine run_experiment(n)
    integer, intent(in) :: n
    double precision, allocatable :: a(:,:), b(:,:), c(:,:)
    double precision :: total, start
    integer :: ierr, rank, nprocs
    call mpi_init(ierr)
    call mpi_comm_rank(mpi_comm_world, rank, ierr)
    call mpi_comm_size(mpi_comm_world, nprocs, ierr)
    allocate(a(n, n), b(n, n), c(n, n))
    call fill(a, n, rank)
    call fill(b, n, rank + 1); start = mpi_wtime()
    call slow_multiply(a, b, c, n)
    call fast_multiply(a, b, c, n)
    call transpose_in_place(c, n)
    call exchange(c, n, total)
    if (rank == 0) call report(total, mpi_wtime() - start, nprocs)
    deallocate(a, b, c)
    call mpi_finalize(ierr)
  end subroutine run_experiment

  subroutine report(total, seconds, nprocs)
    double precision, intent(in) :: total, seconds
    integer, intent(in) :: nprocs

    print '(a, i0, a)', 'slow: ', nprocs, ' processes'
    print '(a, es12.5)', 'checksum: ', total
    print '(a, f8.2, a)', 'time: ', seconds, ' s'
  end subroutine report

  subroutine transpose_in_place(c, n)
    integer, intent(in) :: n
    double precision, intent(inout) :: c(n, n)
    double precision :: swap
    integer :: i, j

    ! Reads walk down columns and writes along rows: half of them miss.
    do j = 2, n
      do i = 1, j - 1
        swap = c(i, j); c(i, j) = c(j, i); c(j, i) = swap
      end do
    end do
  end subroutine transpose_in_place

end program slow
